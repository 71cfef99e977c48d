# Packs demo.bin into demo.bin.vorn: "VORN", the length of demo.bin (4 bytes, little-endian),
# demo.bin, and the CRC (cksum) of all that before it (4 bytes, little-endian).
set -e
le32() {
    v=$1
    printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((v & 255)) $(((v >> 8) & 255)) $(((v >> 16) & 255)) $(((v >> 24) & 255)))"
}
rm -f demo.bin.vorn demo.bin.part
n=$(wc -c < demo.bin)
{ printf 'VORN'; le32 $((n)); cat demo.bin; } > demo.bin.part
c=$(cksum < demo.bin.part | cut -d' ' -f1)
{ cat demo.bin.part; le32 "$c"; } > demo.bin.vorn
rm -f demo.bin.part
