/* The PC simulator's program (firmware revision 777): the shared names only. Every
 * hardware instruction is left out of a simulator build, so there is no `osapi` and no
 * driver here. SB[101] asks the simulator program to stop. */
#ifndef PLC_SIM_H
#define PLC_SIM_H

#include "plc_common.h"

#endif
