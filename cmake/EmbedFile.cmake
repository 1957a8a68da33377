# Writes a C++ source that pulls IN into the object file verbatim.
# Called at build time by lumiro_embed(): -DIN=file -DOUT=source -DSYM=symbol
file(SHA256 "${IN}" hash)
string(REPLACE "\\" "\\\\" path "${IN}")
string(REPLACE "\"" "\\\"" path "${path}")
file(WRITE "${OUT}.tmp"
"// Generated from ${IN}; do not edit.
// content sha256 ${hash}
__asm__(
    \".section .rodata\\n\"
    \".global ${SYM}\\n\"
    \".global ${SYM}_end\\n\"
    \".balign 16\\n\"
    \"${SYM}:\\n\"
    \".incbin \\\"${path}\\\"\\n\"
    \"${SYM}_end:\\n\"
    \".byte 0\\n\"
    \".previous\\n\");
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
