/* The interface object `osapi` of the controller firmware, with the names the generated
 * program and the skeleton use around it (expansion bus, timers, clock, serial ports,
 * Modbus, pulse outputs, counters and encoders). Members whose arguments vary between
 * firmware revisions are declared without a prototype.
 */
#ifndef PLC_OSAPI_H
#define PLC_OSAPI_H

#include "plc_common.h"

/* ---- serial ports and Modbus ---------------------------------------------------------- */
typedef struct VORN_Port {
    int (*Send)(void *data, int count);
} VORN_Port;

typedef struct {
    struct { int Baud; } Super;
    int Config;
} VORN_RS232_Config;
typedef VORN_RS232_Config VORN_RS485_Config;

#define UART_CONFIG_WLEN_5 0x00
#define UART_CONFIG_WLEN_6 0x20
#define UART_CONFIG_WLEN_7 0x40
#define UART_CONFIG_WLEN_8 0x60
#define UART_CONFIG_STOP_ONE 0x00
#define UART_CONFIG_STOP_TWO 0x08
#define UART_CONFIG_PAR_NONE 0x00
#define UART_CONFIG_PAR_EVEN 0x06
#define UART_CONFIG_PAR_ODD 0x02

#define VORN_MODBUS_FUNC_READ_COIL_STATUS 1
#define VORN_MODBUS_FUNC_READ_HOLDING_REGISTERS 3
#define VORN_MODBUS_FUNC_READ_INPUT_REGISTERS 4
#define VORN_MODBUS_FUNC_FORCE_SINGLE_COIL 5
#define VORN_MODBUS_FUNC_PRESET_SINGLE_REGISTER 6
#define VORN_MODBUS_FUNC_FORCE_MULTIPLE_COILS 15
#define VORN_MODBUS_FUNC_PRESET_MULTIPLE_REGISTERS 16

#define VORN_MODBUS_FLAGS_TIMEOUT 0x01
#define VORN_MODBUS_FLAGS_ERROR 0x02
#define VORN_MODBUS_FLAGS_RECEIVED 0x04

typedef struct { int Address; } VORN_ModbusSlave;
typedef struct {
    int Timeout;
    int Flags;
    unsigned char _inBuf[260];
} VORN_ModbusMaster;
typedef struct {
    int Address;
    int Function;
    unsigned char Data[260];
    int Length;
} VORN_ModbusMessage;
typedef struct {
    char EndOfText;
    uint8_t *FlagBusy;
    uint8_t *FlagError;
    uint8_t *FlagReceived;
    uint8_t *FlagSent;
    void *RecvBuffer;
    int RecvSize;
} VORN_GenericUART;

/* ---- pulse outputs, counters, encoders ------------------------------------------------- */
typedef struct {
    int Enabled;
    int _Ni;
    int _Freq;
} HSPO;
typedef struct { int Value; } HSIC;

#define HSIC_CH0 0
#define HSIC_CH1 1

/* ---- expansion bus ------------------------------------------------------------------- */
#define VORN_EXPANSION_STROBE_ID 1
#define VORN_EXPANSION_STROBE_PROGRAM 2
#define VORN_EXPANSION_STROBE_DATA 3
#define VORN_EXPANSION_QUERY_STATUS_SUCCESS 1
#define VORN_EXPANSION_QUERY_STATUS_TIMEOUT 2

typedef struct {
    volatile int Status;
    uint8_t Data[256];
} VORN_ExpansionResponse;

/* The operand that the 32-bit pointer entry at byte `offset` of a module map leads to. */
#define EXP_MAP_I32(map, offset) (*(int32_t *)(uintptr_t)(*(uint32_t *)&(map)[offset]))
#define EXP_MAP_U8(map, offset) (*(uint8_t *)(uintptr_t)(*(uint32_t *)&(map)[offset]))
#define EXP_MAP_F(map, offset) (*(float *)(uintptr_t)(*(uint32_t *)&(map)[offset]))

/* ---- the interface object ------------------------------------------------------------ */
typedef struct VORN_OSAPI {
    int *Tick;
    void (*RTCGetTime)(struct tm *t);
    void (*RTCSetTime)(struct tm *t);
    void (*ModbusTCPStop)();
    void (*ModbusTCPInit)();
    int REMXConnected;
    uint16_t (*CRC16)(const void *data, int count);
    void (*ExpansionSendStream)(int strobe, void *buffer, int count, VORN_ExpansionResponse *exchange);
    int *Errno;
    int Exit;
    int Cleaned;

    VORN_Port *RS232;
    VORN_Port *RS485;
    void (*RS232Start)(VORN_RS232_Config *config);
    void (*RS485Start)(VORN_RS485_Config *config);
    void (*ModbusStart)(VORN_ModbusSlave *slave, VORN_Port *port, int slaveAddress);
    void (*modbus_master_init)(VORN_ModbusMaster *master, VORN_Port *port);
    void (*modbus_master_send)(VORN_ModbusMaster *master, VORN_ModbusMessage *msg);
    void (*GenericUARTStart)(VORN_GenericUART *ctx, VORN_Port *port);

    void (*HSPOInit)(HSPO *ch, int a, int b, int c, int d, int e, int f, int g);
    HSPO *HSPO0;
    HSPO *HSPO1;
    void (*HSEncInit)(int a, int b, U8 *setBit, U8 *rstBit, int setIdx, int rstIdx, U8 *outputs, int mode);
    void (*HSICInit)(int ch, int a, int b, U8 *setBit, U8 *rstBit, int setIdx, int rstIdx, U8 *outputs, int mode);
    int *HSENCPos;
    int *HSENCF;
    int *HSIC0F;
    int *HSIC1F;
    HSIC *_HSIC0;
    HSIC *_HSIC1;
    int HSFreqMeasureInterval;

    int *EncoderCounter;
    int *EncoderCounter2;
    int *EncoderFreq;
    int *Encoder2Freq;
    int *EncoderMul;
    int *EncoderDiv;
    int *EncoderEnable;
    int *EncoderSet;
    int *EncoderMatch;

    int (*snprintf)(char *out, int size, const char *format, ...);
    unsigned char *REMXBuffer;
    int REMXSize;
    void (*alert)(uint8_t code);
} VORN_OSAPI;

extern VORN_OSAPI *osapi;

/* Program memory that persists between scans, and the memory in use. The scan head resets
 * the allocator, so the same requests in every scan get the same addresses; the memory is
 * never cleared, and the module maps written in the first scan keep their contents.
 *
 * SB[1] is set by the firmware in the scans in which the expansion modules may fetch their
 * parameters: the PID maps copy the parameter operands into the maps while it is set. */
void *VORN_ALLOC(int size);
int VORN_MEM_USAGE(void);

/* State kept between scans (allocated by the skeleton). */
extern int *expansions_ready, *ModulDelay, *StopSay, *sontick, *topmsn;
extern int *say_100ms, *say_500ms, *say_1000ms, *sonanalog_out;
extern VORN_ExpansionResponse *resp;
extern uint8_t MODUL[256];
extern int CPUAODeger;

/* Processor registers: the CPU's analog output timer and the reload registers. */
extern volatile uint32_t TIMER0_CTL_R, TIMER0_TAMATCHR_R, TIMER2_TAILR_R, TIMER0_TBILR_R;
#define TIMER_CTL_TAEN 0x00000001

/* Bit access to one bit of a byte, as an lvalue. */
volatile uint8_t *plc_bitband(volatile void *address, int bit);
#define HWREGBITB(address, bit) (*plc_bitband((volatile void *)(address), (bit)))

/* Digital input filter: the input in hand, each input's filter value and counter. */
extern int ipsnc;
extern int IPFiltre[1024];
extern int IPFiltreSay[1024];

#endif
