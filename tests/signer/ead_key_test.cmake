# The build's choice of EAD key (cmake/ead_key.cmake), checked on key folders
# made here: the demonstration key gives OpenSSL's own PEM of it, a readable
# key pair becomes the header's values, and every missing or malformed key
# file stops with a message that says what is wrong and writes nothing.
#
#   cmake -DSOURCE_DIR=<project source> -DWORK_DIR=<scratch folder> -P ead_key_test.cmake
cmake_minimum_required(VERSION 3.20)

set(module ${SOURCE_DIR}/cmake/ead_key.cmake)
set(demo ${SOURCE_DIR}/signer/demo-key)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(failures 0)

macro(fail text)
  message(SEND_ERROR "${text}")
  math(EXPR failures "${failures} + 1")
endmacro()

# The two value lines of a key file.
function(values_of file out_first out_second)
  file(STRINGS ${file} lines REGEX "^[0-9A-Fa-f]+$")
  list(GET lines 0 first)
  list(GET lines 1 second)
  set(${out_first} "${first}" PARENT_SCOPE)
  set(${out_second} "${second}" PARENT_SCOPE)
endfunction()
values_of(${demo}/ead-private.key N D)
values_of(${demo}/ead-public.key public_modulus E)
string(TOLOWER "${N}" n_lower)
# A modulus of another key and malformed ones.
string(REGEX REPLACE "9$" "B" other_n "${N}")
string(SUBSTRING "${N}" 1 -1 short_n)
string(REGEX REPLACE "^9" "7" small_n "${N}")

# Makes folder <name> with the given private and public key file texts; "-"
# leaves the file out.
function(key_folder name private_text public_text)
  set(dir ${WORK_DIR}/keys/${name})
  file(MAKE_DIRECTORY ${dir})
  if(NOT private_text STREQUAL "-")
    file(WRITE ${dir}/ead-private.key "${private_text}")
  endif()
  if(NOT public_text STREQUAL "-")
    file(WRITE ${dir}/ead-public.key "${public_text}")
  endif()
endfunction()

# Runs the module on key folder `dir` ("" for the demonstration key) into
# ${WORK_DIR}/out/<name>. `expected` is a regular expression the error output
# must match, or "" when the run must succeed.
function(run name dir expected)
  set(out ${WORK_DIR}/out/${name})
  execute_process(COMMAND ${CMAKE_COMMAND} -DZEL_EAD_KEY_DIR=${dir}
    -DZEL_EAD_INCLUDE_DIR=${out}/include -DZEL_EAD_PEM=${out}/ead-public.pem -P ${module}
    RESULT_VARIABLE code ERROR_VARIABLE errors OUTPUT_QUIET)
  if(expected STREQUAL "")
    if(NOT code EQUAL 0)
      fail("${name}: the key was refused: ${errors}")
    endif()
  else()
    string(REGEX REPLACE "\n *" " " flat "${errors}")
    if(code EQUAL 0)
      fail("${name}: the key was accepted")
    elseif(NOT flat MATCHES "${expected}")
      fail("${name}: the message does not say \"${expected}\": ${errors}")
    endif()
    if(EXISTS ${out}/include/fiscal/ead_key_values.h OR EXISTS ${out}/ead-public.pem)
      fail("${name}: a refused key left generated files")
    endif()
  endif()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

# The header's value of `name` (the string literals joined).
function(header_value header name out)
  file(READ ${header} text)
  string(REGEX MATCH "${name}\\[\\] =[^;]*;" literal "${text}")
  string(REGEX REPLACE "[^0-9A-Za-z]" "" literal "${literal}")
  string(REGEX REPLACE "^${name}" "" literal "${literal}")
  set(${out} "${literal}" PARENT_SCOPE)
endfunction()

# ---- Keys that are taken ----

run(demonstration "" "")
file(READ ${WORK_DIR}/out/demonstration/ead-public.pem pem)
file(READ ${demo}/ead-public.pem openssl_pem)
if(NOT pem STREQUAL openssl_pem)
  fail("the demonstration key's PEM differs from OpenSSL's:\n${pem}")
endif()
set(header ${WORK_DIR}/out/demonstration/include/fiscal/ead_key_values.h)
file(READ ${header} text)
if(NOT text MATCHES "demonstration key")
  fail("the header does not name the demonstration key")
endif()

# Lower-case digits, CR LF lines, comments and blank lines, spaces around the
# values, leading zeros and the short form of 65537.
key_folder(loose "# my key\r\n\r\n  ${n_lower}  \r\n000${D}\r\n" "${N}\n# exponent\n10001")
run(loose ${WORK_DIR}/keys/loose "")
set(header ${WORK_DIR}/out/loose/include/fiscal/ead_key_values.h)
header_value(${header} kEadModulus value)
if(NOT value STREQUAL N)
  fail("loose: the modulus is ${value}")
endif()
header_value(${header} kEadPrivateExponent value)
if(NOT value STREQUAL D)
  fail("loose: the private exponent is ${value}")
endif()
header_value(${header} kEadPublicExponent value)
if(NOT value STREQUAL "010001")
  fail("loose: the public exponent is ${value}")
endif()
file(READ ${WORK_DIR}/out/loose/ead-public.pem pem)
if(NOT pem STREQUAL openssl_pem)
  fail("loose: the PEM differs from OpenSSL's")
endif()
file(READ ${header} text)
if(text MATCHES "demonstration")
  fail("loose: the header of an own key calls it the demonstration key")
endif()

# Other public exponents change the PEM's length, so that its base 64 ends
# with "=" or "==": OpenSSL must read the modulus and the exponent back and
# write the very same PEM.
find_program(OPENSSL openssl)
if(OPENSSL)
  foreach(exponent 3 101 0ABCDEF012345)
    key_folder(e${exponent} "${N}\n${D}\n" "${N}\n${exponent}\n")
    run(e${exponent} ${WORK_DIR}/keys/e${exponent} "")
    execute_process(COMMAND ${OPENSSL} rsa -pubin -in ${WORK_DIR}/out/e${exponent}/ead-public.pem
      -noout -text -modulus RESULT_VARIABLE code OUTPUT_VARIABLE text ERROR_QUIET)
    string(REGEX REPLACE "^0+" "" bare "${exponent}")
    math(EXPR decimal "0x${bare}")
    execute_process(COMMAND ${OPENSSL} rsa -pubin -in ${WORK_DIR}/out/e${exponent}/ead-public.pem
      -pubout OUTPUT_VARIABLE openssl_text ERROR_QUIET)
    file(READ ${WORK_DIR}/out/e${exponent}/ead-public.pem pem)
    if(NOT code EQUAL 0)
      fail("e${exponent}: OpenSSL cannot read the PEM")
    elseif(NOT text MATCHES "Exponent: ${decimal} " OR NOT text MATCHES "Modulus=${N}")
      fail("e${exponent}: OpenSSL reads another key:\n${text}")
    elseif(NOT pem STREQUAL openssl_text)
      fail("e${exponent}: OpenSSL writes the key otherwise:\n${openssl_text}")
    endif()
  endforeach()
else()
  message(STATUS "no openssl: the PEM of other public exponents is not read back")
endif()

# ---- Keys that stop the build ----

set(good_private "${N}\n${D}\n")
set(good_public "${N}\n${E}\n")
key_folder(no-private "-" "${good_public}")
key_folder(no-public "${good_private}" "-")
key_folder(not-hex "${N}\n${D}x\n" "${good_public}")
key_folder(three-values "${good_private}${D}\n" "${good_public}")
key_folder(one-value "${good_private}" "${N}\n")
key_folder(empty "" "${good_public}")
key_folder(short-modulus "${short_n}\n${D}\n" "${short_n}\n${E}\n")
key_folder(small-modulus "${small_n}\n${D}\n" "${small_n}\n${E}\n")
key_folder(other-modulus "${good_private}" "${other_n}\n${E}\n")
key_folder(zero-private "${N}\n0000\n" "${good_public}")
key_folder(long-private "${N}\n1${D}\n" "${good_public}")
key_folder(public-one "${good_private}" "${N}\n000001\n")
key_folder(public-zero "${good_private}" "${N}\n0\n")
key_folder(long-public "${good_private}" "${N}\n10000000000000001\n")
file(MAKE_DIRECTORY ${WORK_DIR}/keys/folder-as-file/ead-private.key)
file(WRITE ${WORK_DIR}/keys/folder-as-file/ead-public.key "${good_public}")

set(cases
  "missing-folder|${WORK_DIR}/keys/nothing-here|nothing-here, which is not a folder"
  "no-private|${WORK_DIR}/keys/no-private|no-private/ead-private.key is missing.*ead-keygen"
  "no-public|${WORK_DIR}/keys/no-public|no-public/ead-public.key is missing"
  "folder-as-file|${WORK_DIR}/keys/folder-as-file|ead-private.key is missing"
  "not-hex|${WORK_DIR}/keys/not-hex|not-hex/ead-private.key holds \"[0-9A-F]+x\", which is not a hexadecimal number"
  "three-values|${WORK_DIR}/keys/three-values|three-values/ead-private.key holds 3\\."
  "one-value|${WORK_DIR}/keys/one-value|one-value/ead-public.key holds 1\\."
  "empty|${WORK_DIR}/keys/empty|empty/ead-private.key holds 0\\."
  "short-modulus|${WORK_DIR}/keys/short-modulus|modulus .*short-modulus/ead-private.key is not a 1024-bit number"
  "small-modulus|${WORK_DIR}/keys/small-modulus|modulus .*small-modulus/ead-private.key is not a 1024-bit number"
  "other-modulus|${WORK_DIR}/keys/other-modulus|different moduli"
  "zero-private|${WORK_DIR}/keys/zero-private|private exponent .*zero-private/ead-private.key is zero"
  "long-private|${WORK_DIR}/keys/long-private|private exponent .*long-private/ead-private.key is zero or longer"
  "public-one|${WORK_DIR}/keys/public-one|public exponent in .*public-one/ead-public.key"
  "public-zero|${WORK_DIR}/keys/public-zero|public exponent in .*public-zero/ead-public.key must be 2 or more"
  "long-public|${WORK_DIR}/keys/long-public|public exponent in .*long-public/ead-public.key")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 dir)
  list(GET fields 2 expected)
  run(${name} ${dir} "${expected}")
endforeach()

# ---- The option in a configure ----

# A project that takes its key as this one does: a bad ZEL_EAD_KEY_DIR stops
# the configure, a good one puts the public key into bin/.
set(project ${WORK_DIR}/project)
file(WRITE ${project}/CMakeLists.txt "cmake_minimum_required(VERSION 3.20)
project(ead_key_check NONE)
include(${module})
")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${project} -B ${project}/bad
  -DZEL_EAD_KEY_DIR=${WORK_DIR}/keys/other-modulus
  RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE errors)
if(code EQUAL 0 OR NOT errors MATCHES "different moduli")
  fail("a configure with a mismatched key pair did not stop: ${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${project} -B ${project}/good
  -DZEL_EAD_KEY_DIR=${WORK_DIR}/keys/loose
  RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT code EQUAL 0)
  fail("a configure with a good key pair failed: ${errors}")
elseif(NOT output MATCHES "EAD key: the key pair in ${WORK_DIR}/keys/loose")
  fail("the configure does not say which key it took: ${output}")
else()
  file(READ ${project}/good/bin/ead-public.pem pem)
  if(NOT pem STREQUAL openssl_pem)
    fail("the configure's bin/ead-public.pem is not the key's")
  endif()
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} check(s) failed")
endif()
