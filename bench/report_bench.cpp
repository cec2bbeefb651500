// The payroll report as the administrator meets it, over two years of history (500 employees):
// the engine's run alone, then the run with the report table filled and on screen, and Multi Save
// writing 500 pay statements through the real button and file dialog.
//   report_bench [--repeat N]      (needs a display: run it under xvfb-run)
// Targets: the table on screen within 1.5 times the engine's time; 500 statements in under a second.
#include "admin/PrintViewDlg.h"
#include "bench/payroll_bench_data.h"
#include "store/db.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/grid.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The amounts and hours are text because calculatePay takes them so. The two rates also go to the
// report dialog, so the dialog states the rates its rows were worked out with.
const char* const regRate = "12.50";
const char* const otRate = "18.75";
const char* const regHours = "8";

class BenchApp : public wxApp
{
public:
    // The base class's OnInit parses the command line and would stop at an option it does not
    // know, such as --repeat. This one leaves the arguments to main.
    bool OnInit() override { return true; }
};

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's list in run order. An even count gives the upper of
// the two middle values: of four, the third smallest. The list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the event loop in one-millisecond steps until cond holds. The condition is tested before
// the deadline, so one that already holds returns true at once; false means the limit ran out.
bool pumpUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto end = Clock::now() + limit;
    while (!cond()) {
        if (Clock::now() >= end)
            return false;
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Opens the store afresh on each call, so that cost is part of the engine's time. The settings
// have to be in place before calculatePay.
std::vector<std::string> runPayroll()
{
    SQLiteDB db(storeFileName);
    db.setCalPayDept("All Employees");
    db.setCalPayRounding("2");
    db.setCalPayOTHoli(true);
    db.calculatePay(payroll_bench::firstDay, payroll_bench::lastDay, regRate, otRate, regHours);
    return db.results;
}

/// Answers the save dialog with a path, as a person typing it would, and notes when it was answered.
class AnswerSave : public wxModalDialogHook
{
public:
    std::string path;
    Clock::time_point answered;
    int unexpected = 0;

protected:
    // Any answer but wxID_NONE keeps the dialog off the screen and becomes the result of its
    // ShowModal. A dialog of another kind gets wxID_NO, so the run cannot hang on it, and is
    // counted for the exit code.
    int Enter(wxDialog* dialog) override
    {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        if (!files) {
            ++unexpected;
            return wxID_NO;
        }
        files->SetPath(wxString::FromUTF8(path));
        // The path is read back while events run until it matches. The wait ends before the answer
        // is timed, so it stays out of the Multi Save figure.
        pumpUntil([&] { return files->GetPath().utf8_string() == path; });
        answered = Clock::now();
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

}

int main(int argc, char** argv)
{
    int repeat = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--repeat") == 0)
            repeat = std::max(1, std::atoi(argv[i + 1]));

    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start wx (is there a display? run under xvfb-run)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    // SetActiveTarget hands back the old target, which the caller must delete. Messages then go to
    // stderr and open no windows.
    delete wxLog::SetActiveTarget(new wxLogStderr);

    char tmpl[] = "/tmp/report_bench.XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = tmpl;
    // A relative store name resolves against the current folder, so this comes before the store is
    // generated.
    fs::current_path(dir);
    std::printf("generating the store (%d employees, two years of shifts)...\n", payroll_bench::employees);
    if (!payroll_bench::generateStore(storeFileName))
        return 1;

    std::vector<double> engine, report, tableOnly, multiSave;
    size_t rows = 0;
    int written = 0;
    int unexpected = 0;
    for (int i = 0; i < repeat; ++i) {
        auto start = Clock::now();
        // A report row is 11 cells: 5500 cells are 500 employees.
        rows = runPayroll().size() / 11;
        engine.push_back(msSince(start));

        // What Generate Report does after its run: the report dialog made, filled and shown.
        start = Clock::now();
        std::vector<std::string> cells = runPayroll();
        // Starts the second clock after the payroll run, so tableOnly leaves out the engine's
        // share that report includes.
        const auto filling = Clock::now();
        auto* dlg = new PrintViewDlg(nullptr, 1, "Print/Export");
        dlg->payRows = std::move(cells);
        dlg->refreshPrintList();
        dlg->regRate = regRate;
        dlg->otRate = otRate;
        dlg->otHoli = "Yes";
        dlg->Show();
        dlg->Update();
        pumpUntil([&] { return dlg->printViewGrid->IsShownOnScreen(); });
        report.push_back(msSince(start));
        tableOnly.push_back(msSince(filling));

        // A folder for each run keeps the file count below to that run's statements.
        const fs::path folder = dir / ("statements" + std::to_string(i));
        fs::create_directory(folder);
        AnswerSave answer;
        answer.path = (folder / "pay.html").string();
        answer.Register();
        wxCommandEvent click(wxEVT_BUTTON, dlg->printViewSaveMultiButton->GetId());
        click.SetEventObject(dlg->printViewSaveMultiButton);
        // ProcessEvent returns only when the button's handler is done, so the time from the answer
        // to here covers the writing.
        dlg->printViewSaveMultiButton->GetEventHandler()->ProcessEvent(click);
        multiSave.push_back(msSince(answer.answered));
        answer.Unregister();
        unexpected += answer.unexpected;
        written = static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
        dlg->Destroy();
        // Destroy only queues the dialog; the idle pass deletes it, so it does not linger into the
        // next run.
        wxTheApp->ProcessIdle();
    }

    const double e = median(engine), r = median(report), t = median(tableOnly), m = median(multiSave);
    std::printf("rows in the report:                     %zu\n", rows);
    std::printf("engine alone (calculatePay):            %8.1f ms\n", e);
    // With an engine median of 100 ms, a report of 140 ms prints 1.40 and MET, one of 160 ms
    // prints 1.60 and MISSED.
    std::printf("report on screen (run + table + show):  %8.1f ms  = %.2f x engine (target <= 1.50)  %s\n", r,
                r / e, r <= 1.5 * e ? "MET" : "MISSED");
    std::printf("  of which the table filled and shown:  %8.1f ms\n", t);
    std::printf("Multi Save of %d statements:           %8.1f ms  (target < 1000 ms)  %s\n", written, m,
                m < 1000 ? "MET" : "MISSED");
    std::printf("medians of %d runs%s\n", repeat, unexpected ? "; UNEXPECTED DIALOGS were answered" : "");

    fs::current_path("/");
    fs::remove_all(dir);
    wxTheApp->OnExit();
    wxEntryCleanup();
    // Missed targets do not fail the run. An unexpected dialog does, and so does a last run whose
    // files do not number one per report row.
    return unexpected == 0 && written == static_cast<int>(rows) ? 0 : 1;
}
