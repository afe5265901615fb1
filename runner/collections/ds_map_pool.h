// Emptied maps of the default bucket count, kept for the next map made from
// pairs: an event map a step (one per received packet on a busy socket) then
// costs no bucket table to allocate, zero and free. Guarded by "DsMutex".
#pragma once

class CDS_Map;

// An empty map of the default bucket count, a kept one when there is one.
CDS_Map* DsMapPool_Take();
// Empties the map (nested structures destroyed as by its destructor) and
// keeps it for a later Take, or deletes it when its bucket count differs or
// enough are kept already.
void DsMapPool_Recycle(CDS_Map* map);
// Deletes every kept map (a reset, shut-down).
void DsMapPool_Drain();
