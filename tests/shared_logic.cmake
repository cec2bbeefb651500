# Plain logic both programs share (the grid document's text, the policy-level table, the help file
# reader and the help files as built): no display needed.
ostrel_test(shared_logic_test griddoc_test.cpp policylevels_test.cpp chmfile_test.cpp)
target_link_libraries(shared_logic_test PRIVATE ostrel_dialogs_text)
add_dependencies(shared_logic_test ostrel_resources)

# The store's floor: with the include folders the store is built with, a wx header is not found.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_test(NAME store_cannot_include_wx
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -fsyntax-only
            "-I$<JOIN:$<TARGET_PROPERTY:ostrel_store,INCLUDE_DIRECTORIES>,;-I>"
            ${CMAKE_CURRENT_SOURCE_DIR}/store_without_wx.cpp
    COMMAND_EXPAND_LISTS)
  # Passes only when the compile stops at the wx header, not at anything of the store's own.
  set_tests_properties(store_cannot_include_wx PROPERTIES
    PASS_REGULAR_EXPRESSION "wx/string\\.h'?:? (No such file|file not found)")
endif()
