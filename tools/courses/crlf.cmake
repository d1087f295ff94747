# Script mode: copies IN to OUT with every line ending in CR LF, written whole and renamed.
#   cmake -DIN=source.txt -DOUT=target.txt -P crlf.cmake
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}.part" "${text}")
file(RENAME "${OUT}.part" "${OUT}")
