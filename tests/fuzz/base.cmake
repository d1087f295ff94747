# Platform base: the registry file parser.
ox_add_fuzzer(fuzz_registry SOURCES ${CMAKE_SOURCE_DIR}/tests/base/fuzz_registry.cpp LIBS platform)
