/* The program of the newer controllers: at most 65536 bytes of application flash and the
 * RAM the firmware keeps for it. Only .app, .text and .rodata reach the image, so the
 * program has no initialised writable data; .bss is cleared by the firmware. */
ENTRY(app_proc)

MEMORY
{
    FLASH (rx) : ORIGIN = 0x00040000, LENGTH = 65536
    RAM (rwx)  : ORIGIN = 0x20010000, LENGTH = 0x10000
}

SECTIONS
{
    .app : { KEEP(*(.app)) } > FLASH
    .text : { *(.text .text.*) *(.glue_7) *(.glue_7t) } > FLASH
    .rodata : { *(.rodata .rodata.*) *(.data.rel.ro .data.rel.ro.*) *(.got .got.*) } > FLASH
    .data : { *(.data .data.*) } > RAM AT > FLASH
    .bss (NOLOAD) : { *(.bss .bss.*) *(COMMON) } > RAM
    /DISCARD/ : { *(.ARM.exidx*) *(.ARM.attributes) *(.comment) }
}
ASSERT(SIZEOF(.data) == 0, "the program must not have initialised writable data")
