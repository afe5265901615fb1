/*
 * Defines the one shared trail, which starts out empty.
 */
#include "runner/instance/instance_trail.h"

InstanceTrail g_ActiveListTrail;
