#pragma once

#include <string>

namespace payroll_bench {

constexpr int employees = 500;
constexpr int departments = 10;
constexpr int shiftsPerEmployee = 500; // two years of a five-day week
constexpr const char* firstDay = "2023-01-01";
constexpr const char* lastDay = "2024-12-31";

std::string employeeId(int n);
std::string departmentName(int n);

/// Writes a new store: the staff, two years of shifts (a sign-in row and a complete row each, some
/// across midnight) in the order the kiosk would have written them, and twelve holidays.
/// Returns false with a message on standard error when the file cannot be made.
bool generateStore(const std::string& file);

}
