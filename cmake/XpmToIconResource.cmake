# Writes a resource script that holds the window's XPM drawing as a Windows icon (32 x 32, 16 colours).
# Usage: cmake -DXPM=drawing.xpm -DOUT=icon.rc -DICON_ID=1 -P XpmToIconResource.cmake
# The icon's image and its directory are written as raw resource words, so that the build needs no
# image tool and no .ico file: the drawing stays the one source of the picture. Fails with a message
# naming the drawing when it is not a one-character-per-pixel XPM of at most 16 colours (None included).
cmake_minimum_required(VERSION 3.25)

function(fail message)
  message(FATAL_ERROR "${XPM}: ${message}")
endfunction()

if(NOT XPM OR NOT OUT OR NOT ICON_ID)
  message(FATAL_ERROR "usage: cmake -DXPM=drawing.xpm -DOUT=icon.rc -DICON_ID=1 -P XpmToIconResource.cmake")
endif()

# The quoted strings of the drawing, in order. Read as one text, so that a
# semicolon in a pixel row cannot split it as a CMake list would.
file(READ "${XPM}" text)
string(REGEX MATCHALL "\"[^\"]*\"" quoted "${text}")
set(strings)
foreach(q IN LISTS quoted)
  string(LENGTH "${q}" length)
  math(EXPR inner "${length} - 2")
  string(SUBSTRING "${q}" 1 ${inner} s)
  list(APPEND strings "${s}")
endforeach()
list(LENGTH strings count)
if(count LESS 1)
  fail("no XPM values")
endif()

list(GET strings 0 values)
if(NOT values MATCHES "^ *([0-9]+) +([0-9]+) +([0-9]+) +([0-9]+)")
  fail("the values line \"${values}\" is not \"WIDTH HEIGHT COLOURS CHARS\"")
endif()
set(width ${CMAKE_MATCH_1})
set(height ${CMAKE_MATCH_2})
set(colours ${CMAKE_MATCH_3})
if(NOT CMAKE_MATCH_4 EQUAL 1)
  fail("${CMAKE_MATCH_4} characters per pixel; only 1 is read")
endif()
if(NOT width EQUAL 32 OR NOT height EQUAL 32)
  fail("the drawing is ${width} x ${height}; the icon is 32 x 32")
endif()
math(EXPR expected "1 + ${colours} + ${height}")
if(count LESS expected)
  fail("${count} strings where the values ask for ${expected}")
endif()

# The palette: each character's index, blue, green, red. None is transparent:
# black in the image and set in the mask, which shows the screen through.
set(palette)
set(transparent "")
set(index 0)
foreach(i RANGE 1 ${colours})
  list(GET strings ${i} line)
  string(SUBSTRING "${line}" 0 1 char)
  string(SUBSTRING "${line}" 1 -1 rest)
  if(rest MATCHES "(^| )c +None")
    set(transparent "${char}")
    set(rgb 000000)
  elseif(rest MATCHES "(^| )c +#([0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f])( |$)")
    set(rgb ${CMAKE_MATCH_2})
  else()
    fail("the colour \"${line}\" is neither None nor #RRGGBB")
  endif()
  if(index GREATER_EQUAL 16)
    fail("more than 16 colours")
  endif()
  string(HEX "${char}" hexchar)
  set(index_of_${hexchar} ${index})
  string(SUBSTRING ${rgb} 0 2 r)
  string(SUBSTRING ${rgb} 2 2 g)
  string(SUBSTRING ${rgb} 4 2 b)
  list(APPEND palette ${b} ${g} ${r} 00)
  math(EXPR index "${index} + 1")
endforeach()
while(index LESS 16)
  list(APPEND palette 00 00 00 00)
  math(EXPR index "${index} + 1")
endwhile()

# The bytes of the image as two hex digits each: header, palette, colour rows
# and mask rows, both bottom-up as a bitmap keeps them.
set(bytes)
macro(append_le value size)
  set(v ${value})
  foreach(k RANGE 1 ${size})
    math(EXPR low "${v} % 256" OUTPUT_FORMAT HEXADECIMAL)
    string(REPLACE "0x" "" low "${low}")
    string(LENGTH "${low}" n)
    if(n EQUAL 1)
      set(low "0${low}")
    endif()
    list(APPEND bytes ${low})
    math(EXPR v "${v} / 256")
  endforeach()
endmacro()
set(colour_bytes 512)  # 32 rows of 32 pixels, 4 bits each
set(mask_bytes 128)    # 32 rows of 32 bits
math(EXPR image_bytes "40 + 64 + ${colour_bytes} + ${mask_bytes}")
append_le(40 4)              # biSize
append_le(32 4)              # biWidth
append_le(64 4)              # biHeight: image and mask
append_le(1 2)               # biPlanes
append_le(4 2)               # biBitCount
append_le(0 4)               # biCompression: none
append_le(${colour_bytes} 4) # biSizeImage
append_le(0 4)
append_le(0 4)
append_le(16 4)              # biClrUsed
append_le(0 4)
list(APPEND bytes ${palette})

set(mask)
foreach(y RANGE 31 0 -1)
  math(EXPR row "1 + ${colours} + ${y}")
  list(GET strings ${row} pixels)
  string(LENGTH "${pixels}" n)
  if(NOT n EQUAL 32)
    fail("pixel row ${y} has ${n} pixels")
  endif()
  set(mask_bits 0)
  set(mask_row)
  foreach(x RANGE 0 31 2)
    set(pair 0)
    foreach(dx 0 1)
      math(EXPR px "${x} + ${dx}")
      string(SUBSTRING "${pixels}" ${px} 1 char)
      string(HEX "${char}" hexchar)
      if(NOT DEFINED index_of_${hexchar})
        fail("pixel row ${y} uses \"${char}\", which has no colour")
      endif()
      math(EXPR pair "${pair} * 16 + ${index_of_${hexchar}}")
      math(EXPR mask_bits "${mask_bits} * 2")
      if("${char}" STREQUAL "${transparent}")
        math(EXPR mask_bits "${mask_bits} + 1")
      endif()
    endforeach()
    append_le(${pair} 1)
  endforeach()
  # The mask row, most significant bit leftmost.
  set(saved ${bytes})
  set(bytes)
  foreach(shift 24 16 8 0)
    math(EXPR b "(${mask_bits} >> ${shift}) & 255")
    append_le(${b} 1)
  endforeach()
  list(APPEND mask ${bytes})
  set(bytes ${saved})
endforeach()
list(APPEND bytes ${mask})

list(LENGTH bytes total)
if(NOT total EQUAL image_bytes)
  fail("internal: ${total} bytes made for an image of ${image_bytes}")
endif()

# Resource data is written in 16-bit words, low byte first.
function(words out)
  set(result)
  set(list ${ARGN})
  list(LENGTH list n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET list ${i} lo)
    list(GET list ${j} hi)
    list(APPEND result "0x${hi}${lo}")
  endforeach()
  list(LENGTH result w)
  set(lines)
  set(line "")
  set(k 0)
  foreach(word IN LISTS result)
    string(APPEND line "${word}, ")
    math(EXPR k "${k} + 1")
    if(k EQUAL 12)
      list(APPEND lines "  ${line}")
      set(line "")
      set(k 0)
    endif()
  endforeach()
  if(NOT line STREQUAL "")
    list(APPEND lines "  ${line}")
  endif()
  list(JOIN lines "\n" joined)
  string(REGEX REPLACE ", $" "" joined "${joined}")
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

words(image_words ${bytes})
set(bytes)
append_le(0 2)              # idReserved
append_le(1 2)              # idType: icon
append_le(1 2)              # idCount
append_le(32 1)             # bWidth
append_le(32 1)             # bHeight
append_le(16 1)             # bColorCount
append_le(0 1)
append_le(1 2)              # wPlanes
append_le(4 2)              # wBitCount
append_le(${image_bytes} 4) # dwBytesInRes
append_le(${ICON_ID} 2)     # nId: the image below
words(group_words ${bytes})

get_filename_component(drawing_name "${XPM}" NAME)
file(WRITE "${OUT}.partial" "// Made from ${drawing_name} at build time; changes belong in the drawing.\n"
  "${ICON_ID} 3 // the 32 x 32 image, 16 colours\n{\n${image_words}\n}\n"
  "${ICON_ID} 14 // its icon directory\n{\n${group_words}\n}\n")
file(RENAME "${OUT}.partial" "${OUT}")
