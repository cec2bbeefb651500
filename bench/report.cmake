# The payroll report dialog filled and shown, and 500 pay statements written; needs a display (xvfb-run).
add_executable(report_bench ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/payroll_bench_data.cpp)
target_link_libraries(report_bench PRIVATE ostrel_admin ostrel_store)
