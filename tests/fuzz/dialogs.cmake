# Dialog templates from resources.
ox_add_fuzzer(fuzz_dialog_template SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_dialog_template.cpp LIBS platform_ui)
