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

int RS232_WRITE(void *data, int count);
int RS485_WRITE(void *data, int count);

/* The fields of the serial text message's variables. Each writes exactly `width` cells from
 * `cells` and never more. */
static inline void plc_field_text(char *cells, int width, const char *text)
{
    int i = 0;
    for (; i < width && text && text[i]; ++i)
        cells[i] = text[i];
    for (; i < width; ++i)
        cells[i] = ' ';
}

/* Entry `value` (from 1) of a text list of `count` entries; blanks for any other value. */
static inline void plc_field_list(char *cells, int width, int32_t value, int count, const char *const *entries)
{
    plc_field_text(cells, width, value >= 1 && value <= count ? entries[value - 1] : "");
}

/* A number by its five-character code: format ('0' decimal, '1' hexadecimal), digits before
 * the point, digits after it (decimal only: the value is shown divided by 10 to that
 * power), leading fill ('0' none, left-aligned; '1' blanks; '2' zeros), sign ('0' "+" and
 * "-", '1' "-" only, '2' none). A value that does not fit shows "*" in every cell. */
static inline void plc_field_number(char *cells, int width, int32_t value, const char *code)
{
    char digits[40];
    char text[64];
    const int hex = code[0] == '1';
    const int before = code[1] - '0';
    const int after = hex ? 0 : code[2] - '0';
    const int fill = code[3] - '0';
    const int sign = code[4] - '0';
    uint32_t mag = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    int nd = 0, n = 0, whole, i;
    do {
        digits[nd++] = hex ? "0123456789ABCDEF"[mag & 15u] : (char)('0' + (int)(mag % 10u));
        mag = hex ? mag >> 4 : mag / 10u;
    } while (mag != 0u && nd < 16);
    while (nd < after + 1 && nd < 32)
        digits[nd++] = '0';
    if (fill == 2)
        while (nd - after < before && nd < 32)
            digits[nd++] = '0';
    whole = nd - after;
    if (whole > before || (value < 0 && sign == 2) || width < 1) {
        for (i = 0; i < width; ++i)
            cells[i] = '*';
        return;
    }
    if (value < 0)
        text[n++] = '-';
    else if (sign == 0)
        text[n++] = '+';
    for (i = nd - 1; i >= after; --i)
        text[n++] = digits[i];
    if (after > 0) {
        text[n++] = '.';
        for (i = after - 1; i >= 0; --i)
            text[n++] = digits[i];
    }
    if (n > width) {
        for (i = 0; i < width; ++i)
            cells[i] = '*';
        return;
    }
    for (i = 0; i < width; ++i)
        cells[i] = ' ';
    for (i = 0; i < n; ++i)
        cells[fill == 0 ? i : width - n + i] = text[i];
}

#endif
