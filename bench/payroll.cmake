# Payroll run times against one hand-written SQL query over the same generated store.
add_executable(payroll_bench ${CMAKE_CURRENT_LIST_DIR}/payroll_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/payroll_bench_data.cpp)
target_link_libraries(payroll_bench PRIVATE ostrel_store SQLite::SQLite3)
