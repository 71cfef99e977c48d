/* Names shared by every generated controller program: the operand areas, the timer and
 * counter arrays and the helper functions the rung code calls. The C skeleton of each
 * family includes this header through its family header.
 *
 * Storage: the arrays are declared here and defined by the skeleton (or the firmware).
 * A file that defines PLC_DEFINE_STORAGE before the include gets plain definitions, for
 * a simulator program or a test frame.
 */
#ifndef PLC_COMMON_H
#define PLC_COMMON_H

#include <setjmp.h>
#include <stdint.h>
#include <time.h>

typedef uint8_t U8;
typedef uint16_t U16;
typedef int32_t I32;
typedef uint32_t U32;

#ifdef PLC_DEFINE_STORAGE
#define PLC_AREA(type, name, size) type name[size]
#else
#define PLC_AREA(type, name, size) extern type name[size]
#endif

/* Operand areas by address. A program whose areas live in a memory block of its own
 * (the simulator) defines PLC_SHARED_AREAS and gives MI ... MW, Tst, Tcnt and CN itself. */
#ifndef PLC_SHARED_AREAS
PLC_AREA(int32_t, MI, 1024);
PLC_AREA(float, MF, 1024);
PLC_AREA(uint8_t, QP, 1024);
PLC_AREA(uint8_t, IP, 1024);
PLC_AREA(uint8_t, MB, 1024);
PLC_AREA(uint8_t, SB, 256);
PLC_AREA(int32_t, SI, 256);
PLC_AREA(uint16_t, MW, 512);
#endif

/* Where the pointers of unused module channels and instruction parameters lead: storage
 * outside every operand area, written by the runtime and never read as an operand. */
PLC_AREA(int32_t, PLC_DUMMY, 4);

/* Timers 0..127: output, running, count, on and off times of the pulse timer. */
#ifndef PLC_SHARED_AREAS
PLC_AREA(uint8_t, Tst, 128);
PLC_AREA(int32_t, Tcnt, 128);
#endif
PLC_AREA(uint8_t, Teng, 128);
PLC_AREA(int32_t, TOn, 128);
PLC_AREA(int32_t, TOff, 128);

/* Counters 0..255: output and edge memory of the counting input. */
#ifndef PLC_SHARED_AREAS
PLC_AREA(uint8_t, CN, 256);
#endif
PLC_AREA(uint8_t, Ceng, 256);

/* Values of the previous scan, for the edge contacts (end-block update lines). */
PLC_AREA(uint8_t, QPEsk, 1024);
PLC_AREA(uint8_t, IPEsk, 1024);
PLC_AREA(uint8_t, MBEsk, 1024);
PLC_AREA(uint8_t, SBEsk, 256);
PLC_AREA(uint8_t, TstEsk, 128);
PLC_AREA(uint8_t, CNEsk, 256);

/* Square root of a value (kind 22). */
float Karekok(float x);

/* Moving average filter number `instance` (0..31) of `in` over the samples s1, s2. */
int32_t AvgFilter(int32_t in, int32_t s1, int32_t s2, int instance);

/* Sorts `count` values of `type` from `first` in place by `lt(a, b)` (a before b),
 * where a and b point at two values. */
#define QSORT(type, first, count, lt)                                              \
    do {                                                                           \
        type *plc_q_first_ = (first);                                              \
        int plc_q_n_ = (int)(count);                                               \
        int plc_q_i_, plc_q_j_;                                                    \
        for (plc_q_i_ = 1; plc_q_i_ < plc_q_n_; ++plc_q_i_) {                      \
            type plc_q_v_ = plc_q_first_[plc_q_i_];                                \
            for (plc_q_j_ = plc_q_i_; plc_q_j_ > 0                                 \
                 && lt(&plc_q_v_, &plc_q_first_[plc_q_j_ - 1]); --plc_q_j_)        \
                plc_q_first_[plc_q_j_] = plc_q_first_[plc_q_j_ - 1];               \
            plc_q_first_[plc_q_j_] = plc_q_v_;                                     \
        }                                                                          \
    } while (0)

#endif
