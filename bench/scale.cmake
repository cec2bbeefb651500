# Backup, export, Logs and payroll on a store of a given size, beside cp, sqlite3 -csv and one aggregate query.
add_executable(scale_bench ${CMAKE_CURRENT_LIST_DIR}/scale_bench.cpp)
target_link_libraries(scale_bench PRIVATE ostrel_bench_store SQLite::SQLite3)
add_dependencies(scale_bench ostrel-setup)
target_compile_definitions(scale_bench PRIVATE OSTREL_SETUP_PATH="$<TARGET_FILE:ostrel-setup>")
