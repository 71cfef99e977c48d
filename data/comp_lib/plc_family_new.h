/* Controllers with firmware revisions 500 to 600: the driver interface (`DRV_OPEN`,
 * `DRV_IOCTL` with an I32 parameter array), its request codes and the state the
 * instructions share with the skeleton. A few instructions still write `osapi` members,
 * so that interface is declared as well. */
#ifndef PLC_FAMILY_NEW_H
#define PLC_FAMILY_NEW_H

#include "plc_osapi.h"

typedef I32 DRV_HANDLE;

/* Opens driver `id` (0 options); the handle for DRV_IOCTL. */
DRV_HANDLE DRV_OPEN(int id, int options);
/* One request to a driver; 0 when it was accepted. */
int DRV_IOCTL(DRV_HANDLE handle, int code, I32 *params);

#define DRIVER_COM 1
#define DRIVER_RTC 2
#define DRIVER_HSO 3
#define DRIVER_ENC 4
#define DRIVER_REMX 5
#define DRIVER_EXP 6
#define DRIVER_AIN 7
/* What DRV_OPEN gives when the driver is not there. */
#define DRIVER_INVALID (-1)

/* Handles: com, rtc and remx are opened by the skeleton, hso and enc by the program. */
extern DRV_HANDLE com, rtc, remx, hso, enc;
/* The expansion bus, opened by the skeleton and started at the end of the start-up code. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wbuiltin-declaration-mismatch" /* the firmware's name, not exp() */
extern DRV_HANDLE exp;
#pragma GCC diagnostic pop

/* The CPU's analog input, opened by the start-up lines of the program, and the parameter
 * array of those lines. */
extern DRV_HANDLE ain;
extern I32 params[20];
#define AIN_TYPE_Volt 0
#define AIN_TYPE_mA_0_20 1

/* Input settings: the filter value of each digital input, the count of successive reads
 * that must show a change before the input takes it. The module map names the cells of the
 * expansion inputs (IPFil_Addr); the start-up code and the power-on values set them. */
PLC_AREA(I32, IPfil, 1024);

/* The address of a program function, as a driver parameter. */
#define APP_GET_FNADDR(fn) ((I32)(intptr_t)(fn))
void event_hso_onfinished(void);
void event_enc_onfinished(void);

enum {
    IOCTL_COM_MBSLAVEINIT = 0x100,
    IOCTL_COM_ASCIICONFIG,
    IOCTL_COM_MBMASTERINIT,
    IOCTL_COM_MBMASTERREAD,
    IOCTL_COM_MBMASTERWRITE,
    IOCTL_COM_ASCIIWRITE,
    IOCTL_RTC_SETDATETIME = 0x200,
    IOCTL_REMX_POSTMAIL = 0x300,
    IOCTL_HSO_INIT = 0x400,
    IOCTL_HSO_START,
    IOCTL_HSOC_START,
    IOCTL_HSO_STOP,
    IOCTL_ENC_INIT = 0x500,
    IOCTL_ENC_START,
    IOCTL_ENC_STOP,
    IOCTL_ENC_CLEAR,
    IOCTL_EXP_START = 0x600,
    IOCTL_AIN_INIT = 0x700,
    IOCTL_AIN_SCALE_SET
};

#define ENC_IN_A 0x01
#define ENC_IN_B 0x02
#define ENC_IN_Z 0x04
#define ENC_DIR_AB 0x08

/* The encoder position of the previous scan (the encoder set-up's direction bit). */
extern int *SonEncoderCounter;

/* High-speed output counters and their set and reset bits, per channel. */
extern int hso_int_dng[3], hso_int_pulsadet[3], hso_int_yenilemeval[3];
extern U8 *hso_set_bit[3], *hso_rst_bit[3];

/* E-mail text and its buffer. */
extern char REMXFrmt[512];
extern unsigned char REMXBuffer[1024];
extern int REMXSize;
extern int MailDelay;
/* The firmware's printf into a buffer; the e-mail buffer is unsigned. */
#define LIB_SNPRINTF(out, ...) (osapi->snprintf((char *)(out), __VA_ARGS__))

/* Words of the module map: an operand as its area (the operand area table's type id; 12
 * for an input's filter setting) and index, a constant, or no operand. Constant
 * expressions, as the map is a constant array. */
#define PLC_MAP_OPERAND(area, index) ((U32)(0x80000000u | ((U32)(area) << 16) | ((U32)(index)&0xFFFFu)))
#define MI_Addr(n) PLC_MAP_OPERAND(1, n)
#define MF_Addr(n) PLC_MAP_OPERAND(2, n)
#define QP_Addr(n) PLC_MAP_OPERAND(3, n)
#define IP_Addr(n) PLC_MAP_OPERAND(4, n)
#define MB_Addr(n) PLC_MAP_OPERAND(5, n)
#define IPFil_Addr(n) PLC_MAP_OPERAND(12, n)
#define CVal(v) ((U32)(v))
#define DMY_Addr() ((U32)0xFFFFFFFFu)

/* Module types of the map headers (the catalogue's model ids). */
enum {
    KTA_TYPE_KTA31T = 29,
    KTA_TYPE_KTA31I = 30,
    KTA_TYPE_KTA52R = 5,
    KTA_TYPE_KTA52T = 24,
    LPR_TYPE_93T = 42,
    LPR_TYPE_94R = 41,
    LPR_TYPE_95I = 40,
    KTA_TYPE_KTA47L = 25,
    KTA_TYPE_KTA46L = 27,
    KTA_TYPE_KTA63U = 28,
    KTA_TYPE_KTA62U = 43,
    KTA_TYPE_KTA75A = 20,
    KTA_TYPE_KTA73A = 21,
    KTA_TYPE_KTA74A = 22
};

/* Millisecond edge of the driver's tick block (defined with the module map). */
extern U8 cl_v1ms;

#endif
