#!/usr/bin/env bash
# No arithmetic of a program or of the display's core is left to SSE where it
# could raise a fault unseen: the display reads only the x87's status word at
# each call, so an overflow, division by zero or invalid operation raised in
# SSE's status register would go unseen until the next wait. The compiler
# narrows some extended formulas to SSE instructions by itself (a product of
# two floats rounded to a float, a double rounded to a float); to_float keeps
# them on the x87. This reads the object code and fails on every SSE
# instruction that can raise one of the three faults, unless the table below
# allows it in that function, for a reason that bounds its operands.
# (Comparisons, minimum and maximum are left out: they raise only invalid,
# only for a NaN, which an x87 operation made and flagged first.)
#
# Usage: sse_arithmetic_test.sh OBJDUMP OBJECTS...; an argument may hold
# several objects separated by ';' (a target's objects, as CMake lists them).
set -euo pipefail
objdump=$1
shift

# Object file, function (as objdump names it, demangled; a pattern),
# instruction, and why its operands cannot fault.
allowed=(
  "attractor_slides.cpp.o|attractor_slides::*|addss|the step counter: whole numbers to 50000"
  "julia_bands.cpp.o|julia_bands::*|addss|the loops' counters: whole numbers counted up by 1 to the picture's size or step limit"
  "julia_filled.cpp.o|julia_filled::*|addss|the loops' counters: whole numbers counted up by 1 to the picture's size or step limit"
  "mandelbrot_bands.cpp.o|mandelbrot_bands::*|addss|the pixel loops' counters and the step count: whole numbers from -260 to 260"
  "mandelbrot_centred.cpp.o|mandelbrot_centred::*|addss|the loops' counters: whole numbers counted up by 1 to the picture's size or step limit"
  "mandelbrot_silhouette.cpp.o|mandelbrot_silhouette::*|addsd|the pixel loops' counters: whole numbers from -200 to 200"
  "rational_map_plane.cpp.o|rational_map_plane::*|addss|the loops' counters: whole numbers counted up by 1 to the picture's size or step limit"
  "recurrence_orbits.cpp.o|recurrence_orbits::*|addss|the step counter: whole numbers to a few thousand"
  "sine_map_plane.cpp.o|sine_map_plane::*|addsd|the loops' counters: whole numbers counted up by 1 to the picture's size or step limit"
)
# The explorer's frame corners, whole pixels moved by 8 or 7 a key, in the
# key handler or the two functions it may leave out of line.
for frame_function in key_dispatcher frame_move frame_resize; do
  for instruction in addsd subsd; do
    allowed+=("mandelbrot_explorer.cpp.o|mandelbrot_explorer::(anonymous namespace)::$frame_function(*|$instruction|the frame's corners")
  done
done
allowed+=("random.cpp.o|display::next_random()|mulsd|a 31-bit integer scaled by 2^-31")

# Sums, differences, products, quotients and square roots, scalar or packed;
# fused multiply-adds; conversions to a narrower float or to an integer.
faulting='^v?((add|sub|mul|div|sqrt)[sp][sd]|(h(add|sub)|addsub)p[sd]|vf(n?m(add|sub)|madd|msub)[0-9]*[sp][sd]|cvtt?(sd|pd)2(ss|ps)|cvtt?(sd|ss|pd|ps)2(si|usi|dq|udq|qq|uqq|pi))$'

objects=()
for argument in "$@"; do
  IFS=';' read -r -a some <<<"$argument"
  objects+=("${some[@]}")
done
((${#objects[@]} > 0)) || {
  echo "sse_arithmetic_test.sh: no object files given" >&2
  exit 2
}

failures=0
read_instructions=0
for object in "${objects[@]}"; do
  [[ -f $object ]] || {
    echo "sse_arithmetic_test.sh: no object file $object" >&2
    exit 2
  }
  name=$(basename "$object")
  listing=$("$objdump" -d --no-show-raw-insn -C "$object")
  read_instructions=$((read_instructions + $(grep -c $'^ *[0-9a-f]*:\t' <<<"$listing" || true)))
  while IFS=$'\t' read -r function instruction; do
    [[ -z $function ]] && continue
    permitted=0
    for entry in "${allowed[@]}"; do
      IFS='|' read -r allowed_object allowed_function allowed_instruction _ <<<"$entry"
      # shellcheck disable=SC2053 # the table's function may be a pattern
      if [[ $name == "$allowed_object" && $function == $allowed_function && $instruction == "$allowed_instruction" ]]; then
        permitted=1
        break
      fi
    done
    if ((!permitted)); then
      echo "FAIL: $name: $instruction in $function (SSE arithmetic that can raise a fault the display does not read)"
      failures=$((failures + 1))
    fi
  done < <(awk -v faulting="$faulting" '
    /^[0-9a-f]+ <.*>:$/ { f = $0; sub(/^[0-9a-f]+ </, "", f); sub(/>:$/, "", f); sub(/ \[clone \.cold\]$/, "", f) }
    /^ *[0-9a-f]+:\t/ { split($0, field, "\t"); split(field[2], word, " ");
                        if (word[1] ~ faulting) print f "\t" word[1] }' <<<"$listing" | sort -u)
done
# An objdump that printed nothing would pass every object.
((read_instructions > 1000)) || {
  echo "FAIL: only $read_instructions instructions read from ${#objects[@]} object files"
  exit 1
}
((failures == 0)) || exit 1
echo "sse_arithmetic_test.sh: ${#objects[@]} object files, $read_instructions instructions, none left to SSE that can fault"
