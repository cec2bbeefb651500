# Importing and deleting a long staff list, against the same rows written in one plain transaction.
add_executable(mass_bench ${CMAKE_CURRENT_LIST_DIR}/mass_bench.cpp)
target_link_libraries(mass_bench PRIVATE ostrel_bench_store SQLite::SQLite3)
