# Our own code is instrumented; Qt and the other system libraries come uninstrumented.
# The fuzz tree (clang) adds libFuzzer's coverage; the sanitizer tree runs the unit tests with
# AddressSanitizer and UBSan under whichever compiler it is configured with.
set(tolvane_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
if(TOLVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TOLVANE_FUZZ needs clang (configure with CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link ${tolvane_sanitizers})
else()
  add_compile_options(${tolvane_sanitizers})
endif()
add_link_options(-fsanitize=address,undefined)
