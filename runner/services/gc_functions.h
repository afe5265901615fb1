// The collector's built-ins of the miscellaneous group: gc_collect,
// gc_enable, gc_is_enabled, gc_get_stats, gc_target_frame_time and
// gc_get_target_frame_time.
#pragma once

// Registers the collector rows in their order in the miscellaneous group.
void GCFunctions_Register();
