/* The program of the older controllers: its window in the application flash (at most
 * 58000 bytes) and the RAM the firmware keeps for it. The image starts with the header in
 * .app; .bss is cleared by the firmware, .data (if any) is copied from its place after the
 * read-only sections. */
ENTRY(app_scan)

MEMORY
{
    FLASH (rx) : ORIGIN = 0x00030000, LENGTH = 58000
    RAM (rwx)  : ORIGIN = 0x20004000, LENGTH = 0xA000
}

/* Registers of the processor used by the program. */
TIMER0_CTL_R = 0x4003000C;
TIMER0_TAMATCHR_R = 0x40030030;
TIMER0_TBILR_R = 0x4003002C;
TIMER2_TAILR_R = 0x40032028;

SECTIONS
{
    .app : { KEEP(*(.app)) } > FLASH
    .text : { *(.text .text.*) *(.glue_7) *(.glue_7t) } > FLASH
    .rodata : { *(.rodata .rodata.*) *(.data.rel.ro .data.rel.ro.*) } > FLASH
    .got : { *(.got .got.*) } > FLASH
    .data : { *(.data .data.*) } > RAM AT > FLASH
    .bss (NOLOAD) : { *(.bss .bss.*) *(COMMON) } > RAM
    /DISCARD/ : { *(.ARM.exidx*) *(.ARM.attributes) *(.comment) }
}
