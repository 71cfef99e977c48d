/* Controllers with firmware revisions 271 to 300 (and the early revisions below): the
 * names of the `osapi` interface and the serial, Modbus and counter state the
 * instructions use. */
#ifndef PLC_FAMILY_OLD_H
#define PLC_FAMILY_OLD_H

#include "plc_osapi.h"

extern VORN_ModbusSlave *modbusCtx, *modbusCtx2;
extern VORN_ModbusMaster *modbusMasterCtx232, *modbusMasterCtx485;
extern VORN_ModbusMessage *modmsg232, *modmsg485;
extern VORN_GenericUART *ctx;

/* Counts of the two high-speed counters. */
#define HSIC0 (osapi->_HSIC0->Value)
#define HSIC1 (osapi->_HSIC1->Value)
extern int *SonEncoderCounter;

extern int *MailDelay;
extern char mail_fmt[512];
extern const char *Satrlar[];

int RS232_WRITE(void *data, int count);
int RS485_WRITE(void *data, int count);

#endif
