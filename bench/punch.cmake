add_executable(punch_bench ${CMAKE_CURRENT_LIST_DIR}/punch_bench.cpp)
target_link_libraries(punch_bench PRIVATE ostrel_bench_store SQLite::SQLite3)
