/* The PC simulator's program (firmware revision 777). Every hardware instruction is left
 * out of a simulator build, so there is no `osapi` and no driver here. SB[101] asks the
 * simulator program to stop.
 *
 * The operand areas live in one shared memory block of PLC_SIM_SIZE bytes, laid out like
 * the controller's memory, so that the programming environment reads and writes them
 * while the program runs. The block's name comes from the environment variable
 * PLC_SIM_SHM_ENV (default PLC_SIM_SHM_DEFAULT). */
#ifndef PLC_SIM_H
#define PLC_SIM_H

#define PLC_SHARED_AREAS
#include "plc_common.h"

#define PLC_SIM_SIZE 30720
#define PLC_SIM_SHM_ENV "VORN_SIM_SHMEM"
#define PLC_SIM_SHM_DEFAULT "/VORN_SIM_SHMEM"

extern uint8_t *plc_shm;

#define MI ((int32_t *)(plc_shm + 0x0000))
#define MF ((float *)(plc_shm + 0x1000))
#define MB ((uint8_t *)(plc_shm + 0x2000))
#define Tst ((uint8_t *)(plc_shm + 0x2400))
#define Tcnt ((int32_t *)(plc_shm + 0x2480))
#define QP ((uint8_t *)(plc_shm + 0x2680))
#define IP ((uint8_t *)(plc_shm + 0x2A80))
#define SB ((uint8_t *)(plc_shm + 0x2E80))
#define SI ((int32_t *)(plc_shm + 0x2F00))
#define CN ((uint8_t *)(plc_shm + 0x3300))
#define MW ((uint16_t *)(plc_shm + 0x4200))

extern int *say_100ms, *say_500ms, *say_1000ms;

#endif
