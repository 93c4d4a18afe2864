#!/usr/bin/env bash
# Writes the saved-game seeds: an empty board with a full tray, a half-played game with a
# placed piece and a cell still clearing, and one file a byte short.
set -euo pipefail
cd "$(dirname "$0")/saved_game"

# One little-endian int32 (-1 and up).
le() { local v=$(( $1 & 0xFFFFFFFF )); printf "\\x$(printf %02x $((v & 255)))\\x$(printf %02x $((v >> 8 & 255)))\\x$(printf %02x $((v >> 16 & 255)))\\x$(printf %02x $((v >> 24 & 255)))"; }

{ for _ in $(seq 81); do le 0; le -1; done; le 3 ; le 1; le 1; le 0; le 4; le 1; le 15; le 8; le 1; } > empty_board
{
  for r in $(seq 0 8); do for c in $(seq 0 8); do
    if [ $(( (r * 9 + c) % 3 )) -eq 0 ]; then le 1; le $(( (r + c) % 9 )); elif [ "$r$c" = 44 ]; then le 0; le 6; else le 0; le -1; fi
  done; done
  le 7; le 2; le 0; le 12; le 5; le 1; le 1; le 0; le 1
} > half_played
head -c 683 empty_board > one_byte_short
