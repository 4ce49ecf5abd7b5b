# The EAD key the driver and the simulated printer sign with, chosen when the
# project is configured.
#
# A key folder holds the two files `ead-keygen` writes (signer/keygen.cc):
#   ead-private.key  the modulus, then the private exponent
#   ead-public.key   the modulus, then the public exponent
# each value on a line of its own, in hexadecimal (the modulus 256 digits, a
# 1024-bit number); lines starting with "#" and blank lines are comments.
#
# Project mode (included from src/CMakeLists.txt): the cache entry
# ZEL_EAD_KEY_DIR names the folder; left empty, the demonstration key
# (signer/demo-key) is used, which every copy of the project shares. The
# values become <build>/generated/fiscal/ead_key_values.h (included by
# src/fiscal/ead_key.h) and the public key, as the tax office's validator
# takes it, <build>/bin/ead-public.pem. ZEL_EAD_KEY_INCLUDE_DIR is set to the
# folder to put on the include path.
#
# Script mode, the same work outside a configure:
#   cmake -DZEL_EAD_KEY_DIR=<folder> -DZEL_EAD_INCLUDE_DIR=<folder>
#         -DZEL_EAD_PEM=<file> -P cmake/ead_key.cmake
#
# A missing or malformed key file, or two files whose moduli differ, stops
# with a message naming the file and what is wrong with it.

set(ZEL_EAD_DEMO_KEY_DIR ${CMAKE_CURRENT_LIST_DIR}/../signer/demo-key)
get_filename_component(ZEL_EAD_DEMO_KEY_DIR ${ZEL_EAD_DEMO_KEY_DIR} ABSOLUTE)

# The value lines of key file `file`, checked: exactly two, each hexadecimal.
# Sets <prefix>_FIRST and <prefix>_SECOND (upper case) in the caller.
function(zel_ead_read_key_file file prefix)
  if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
    message(FATAL_ERROR "EAD key: the key file ${file} is missing. Make a key "
      "pair with `ead-keygen <folder>` and give that folder as ZEL_EAD_KEY_DIR.")
  endif()
  file(STRINGS "${file}" lines)
  set(values "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "^[0-9A-Fa-f]+$")
      message(FATAL_ERROR "EAD key: ${file} holds \"${line}\", which is not "
        "a hexadecimal number.")
    endif()
    string(TOUPPER "${line}" line)
    list(APPEND values "${line}")
  endforeach()
  list(LENGTH values count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "EAD key: a key file holds two values (the modulus, "
      "then an exponent); ${file} holds ${count}.")
  endif()
  list(GET values 0 first)
  list(GET values 1 second)
  set(${prefix}_FIRST "${first}" PARENT_SCOPE)
  set(${prefix}_SECOND "${second}" PARENT_SCOPE)
endfunction()

# `hex` without its leading zero digits ("0" for zero).
function(zel_ead_strip_zeros hex out)
  string(REGEX REPLACE "^0+" "" hex "${hex}")
  if(hex STREQUAL "")
    set(hex "0")
  endif()
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# Reads and checks the key pair in folder `dir`. Sets ZEL_EAD_MODULUS,
# ZEL_EAD_PRIVATE_EXPONENT and ZEL_EAD_PUBLIC_EXPONENT in the caller.
function(zel_ead_read_key_pair dir)
  if(NOT IS_DIRECTORY "${dir}")
    message(FATAL_ERROR "EAD key: ZEL_EAD_KEY_DIR names ${dir}, which is not "
      "a folder. Make a key pair with `ead-keygen <folder>`.")
  endif()
  zel_ead_read_key_file("${dir}/ead-private.key" private)
  zel_ead_read_key_file("${dir}/ead-public.key" public)
  set(modulus "${private_FIRST}")
  string(LENGTH "${modulus}" digits)
  if(NOT digits EQUAL 256 OR NOT modulus MATCHES "^[89A-F]")
    message(FATAL_ERROR "EAD key: the modulus in ${dir}/ead-private.key is "
      "not a 1024-bit number (256 hexadecimal digits, the first 8 or more).")
  endif()
  if(NOT public_FIRST STREQUAL modulus)
    message(FATAL_ERROR "EAD key: ${dir}/ead-public.key and "
      "${dir}/ead-private.key hold different moduli: they are not one key pair.")
  endif()
  zel_ead_strip_zeros("${private_SECOND}" private_exponent)
  zel_ead_strip_zeros("${public_SECOND}" public_exponent)
  string(LENGTH "${private_exponent}" private_digits)
  string(LENGTH "${public_exponent}" public_digits)
  if(private_exponent STREQUAL "0" OR private_digits GREATER 256)
    message(FATAL_ERROR "EAD key: the private exponent in "
      "${dir}/ead-private.key is zero or longer than the modulus.")
  endif()
  # The signing library takes a private exponent of 256 digits, zero-filled on
  # the left, as its key generation writes it.
  math(EXPR fill "256 - ${private_digits}")
  string(REPEAT "0" ${fill} zeros)
  # A public exponent of up to 16 digits (65537 in every pair the key
  # generation makes), kept in the six-digit form it writes when shorter.
  if(public_exponent MATCHES "^[01]$" OR public_digits GREATER 16)
    message(FATAL_ERROR "EAD key: the public exponent in ${dir}/ead-public.key "
      "must be 2 or more and at most 16 hexadecimal digits long.")
  endif()
  set(public_text "${public_exponent}")
  if(public_digits LESS 6)
    math(EXPR fill "6 - ${public_digits}")
    string(REPEAT "0" ${fill} public_zeros)
    set(public_text "${public_zeros}${public_exponent}")
  endif()
  set(ZEL_EAD_MODULUS "${modulus}" PARENT_SCOPE)
  set(ZEL_EAD_PRIVATE_EXPONENT "${zeros}${private_exponent}" PARENT_SCOPE)
  set(ZEL_EAD_PUBLIC_EXPONENT "${public_text}" PARENT_SCOPE)
endfunction()

# ---- The public key as PEM (an X.509 SubjectPublicKeyInfo, as OpenSSL
# writes it) ----

# The DER length octets for `length` bytes of content.
function(zel_ead_der_length length out)
  math(EXPR text "${length}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${text}" 2 -1 text)
  if(length LESS 128)
    set(prefix "")
    set(wanted 2)
  elseif(length LESS 256)
    set(prefix "81")
    set(wanted 2)
  else()
    set(prefix "82")
    set(wanted 4)
  endif()
  string(LENGTH "${text}" digits)
  math(EXPR fill "${wanted} - ${digits}")
  string(REPEAT "0" ${fill} zeros)
  set(${out} "${prefix}${zeros}${text}" PARENT_SCOPE)
endfunction()

# A DER element: tag `tag` (two hexadecimal digits) around `content` (hex).
function(zel_ead_der tag content out)
  string(LENGTH "${content}" digits)
  math(EXPR bytes "${digits} / 2")
  zel_ead_der_length(${bytes} length)
  set(${out} "${tag}${length}${content}" PARENT_SCOPE)
endfunction()

# A DER INTEGER holding the non-negative number `hex`.
function(zel_ead_der_integer hex out)
  zel_ead_strip_zeros("${hex}" hex)
  string(LENGTH "${hex}" digits)
  math(EXPR odd "${digits} % 2")
  if(odd)
    set(hex "0${hex}")
  endif()
  # A set top bit would make the number negative.
  if(hex MATCHES "^[89A-Fa-f]")
    set(hex "00${hex}")
  endif()
  zel_ead_der(02 "${hex}" element)
  set(${out} "${element}" PARENT_SCOPE)
endfunction()

# `hex` (an even number of digits) in base 64, with "=" padding.
function(zel_ead_base64 hex out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" digits)
  set(text "")
  set(at 0)
  while(at LESS digits)
    math(EXPR left "${digits} - ${at}")
    if(left GREATER 6)
      set(left 6)
    endif()
    string(SUBSTRING "${hex}" ${at} ${left} group)
    math(EXPR fill "6 - ${left}")
    string(REPEAT "0" ${fill} zeros)
    math(EXPR value "0x${group}${zeros}")
    # Three bytes give four characters; one or two bytes give two or three and
    # "=" for each missing one.
    math(EXPR chars "${left} / 2 + 1")
    foreach(shift 18 12 6 0)
      if(chars GREATER 0)
        math(EXPR index "(${value} >> ${shift}) & 63")
        string(SUBSTRING "${alphabet}" ${index} 1 char)
        string(APPEND text "${char}")
        math(EXPR chars "${chars} - 1")
      else()
        string(APPEND text "=")
      endif()
    endforeach()
    math(EXPR at "${at} + 6")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The PEM text of the RSA public key (modulus, exponent), lines of 64
# characters, each ending with a line feed.
function(zel_ead_public_pem modulus exponent out)
  zel_ead_der_integer("${modulus}" n)
  zel_ead_der_integer("${exponent}" e)
  zel_ead_der(30 "${n}${e}" rsa_key)
  # rsaEncryption (1.2.840.113549.1.1.1) with NULL parameters.
  set(algorithm "300d06092a864886f70d0101010500")
  zel_ead_der(03 "00${rsa_key}" bits)
  zel_ead_der(30 "${algorithm}${bits}" info)
  string(TOLOWER "${info}" info)
  zel_ead_base64("${info}" base64)
  string(LENGTH "${base64}" size)
  set(pem "-----BEGIN PUBLIC KEY-----\n")
  set(at 0)
  while(at LESS size)
    string(SUBSTRING "${base64}" ${at} 64 line)
    string(APPEND pem "${line}\n")
    math(EXPR at "${at} + 64")
  endwhile()
  string(APPEND pem "-----END PUBLIC KEY-----\n")
  set(${out} "${pem}" PARENT_SCOPE)
endfunction()

# ---- The generated files ----

# Writes `content` to `file` unless the file already holds exactly that.
function(zel_ead_write_if_changed file content)
  if(EXISTS "${file}")
    file(READ "${file}" old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${file}" "${content}")
endfunction()

# `hex` as C++ string literals of 64 digits, one per line, indented.
function(zel_ead_literal hex out)
  string(LENGTH "${hex}" size)
  set(text "")
  set(at 0)
  while(at LESS size)
    string(SUBSTRING "${hex}" ${at} 64 part)
    string(APPEND text "\n    \"${part}\"")
    math(EXPR at "${at} + 64")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Reads the key pair in `key_dir` (the demonstration key when empty), writes
# <include_dir>/fiscal/ead_key_values.h and the PEM file `pem`. Each file is
# rewritten only when its content changes, so a new configure rebuilds nothing.
function(zel_ead_generate key_dir include_dir pem)
  if(key_dir STREQUAL "")
    set(key_dir "${ZEL_EAD_DEMO_KEY_DIR}")
    set(origin "The demonstration key (signer/demo-key), which every copy of the
// project shares: it signs for tests and trials, never for a tax office. A
// software house configures with ZEL_EAD_KEY_DIR naming its own key pair.")
  else()
    set(origin "The key pair in ${key_dir}, chosen with ZEL_EAD_KEY_DIR.
// Like that folder's ead-private.key, this file holds the private key: keep
// it out of version control and out of what is published.")
  endif()
  zel_ead_read_key_pair("${key_dir}")
  zel_ead_literal("${ZEL_EAD_MODULUS}" modulus)
  zel_ead_literal("${ZEL_EAD_PRIVATE_EXPONENT}" private_exponent)
  zel_ead_write_if_changed("${include_dir}/fiscal/ead_key_values.h"
"// Generated by cmake/ead_key.cmake when the project is configured.
// ${origin}
#pragma once

namespace zel::fiscal {

inline constexpr char kEadModulus[] =${modulus};

inline constexpr char kEadPrivateExponent[] =${private_exponent};

inline constexpr char kEadPublicExponent[] = \"${ZEL_EAD_PUBLIC_EXPONENT}\";

}  // namespace zel::fiscal
")
  zel_ead_public_pem("${ZEL_EAD_MODULUS}" "${ZEL_EAD_PUBLIC_EXPONENT}" pem_text)
  zel_ead_write_if_changed("${pem}" "${pem_text}")
  set(ZEL_EAD_KEY_FILES "${key_dir}/ead-private.key;${key_dir}/ead-public.key" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT ZEL_EAD_INCLUDE_DIR OR NOT ZEL_EAD_PEM)
    message(FATAL_ERROR "usage: cmake [-DZEL_EAD_KEY_DIR=<key folder>] "
      "-DZEL_EAD_INCLUDE_DIR=<folder> -DZEL_EAD_PEM=<file> -P ead_key.cmake")
  endif()
  zel_ead_generate("${ZEL_EAD_KEY_DIR}" "${ZEL_EAD_INCLUDE_DIR}" "${ZEL_EAD_PEM}")
  return()
endif()

set(ZEL_EAD_KEY_DIR "" CACHE PATH
  "Folder with the EAD key pair to sign with (ead-private.key, ead-public.key, as ead-keygen writes them); empty for the demonstration key")
set(ZEL_EAD_KEY_INCLUDE_DIR ${CMAKE_BINARY_DIR}/generated)
if(ZEL_EAD_KEY_DIR)
  get_filename_component(zel_ead_dir "${ZEL_EAD_KEY_DIR}" ABSOLUTE)
  file(RELATIVE_PATH zel_ead_inside "${CMAKE_SOURCE_DIR}" "${zel_ead_dir}")
  if(NOT zel_ead_inside MATCHES "^\\.\\./" AND NOT IS_ABSOLUTE "${zel_ead_inside}"
     AND NOT zel_ead_dir STREQUAL ZEL_EAD_DEMO_KEY_DIR)
    message(WARNING "EAD key: ${zel_ead_dir} lies inside the source tree; "
      "keep the private key out of version control.")
  endif()
  message(STATUS "EAD key: the key pair in ${zel_ead_dir}")
else()
  set(zel_ead_dir "")
  message(STATUS "EAD key: the demonstration key (set ZEL_EAD_KEY_DIR for your own)")
endif()
zel_ead_generate("${zel_ead_dir}" "${ZEL_EAD_KEY_INCLUDE_DIR}" "${CMAKE_BINARY_DIR}/bin/ead-public.pem")
# A changed key file configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZEL_EAD_KEY_FILES})
