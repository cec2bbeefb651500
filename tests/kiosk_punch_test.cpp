// The punch page as the people at the kiosk use it: the window, the store file, nothing mocked.
#include "kiosk/punchlayout.h"
#include "tests/support/kiosk_fixture.h"
#include "domain/timezone.h"

#include "store/db.h"

#include <ctime>

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <optional>
#include <regex>

namespace {

// The signs of a punch result on the page: green for a sign-in, blue for a sign-out, red for
// anything that was refused. The layout test also expects them as the lasting colours of the in
// and out fields.
const wxColour green(0, 255, 0);
const wxColour blue(0, 0, 255);
const wxColour red(255, 0, 0);

// Checks both sides of a punch: the helpers that read frame report what the page shows, while
// storedRecord and history are static and read the store alone. Comparing the two tells a wrong
// display from a wrong write.
class PunchPage : public KioskTest
{
protected:
    // An employee who has never punched already has a row in time_io with four empty fields; the
    // unknown-ID test relies on this when it expects four empty strings for E1.
    void seed() override
    {
        addEmployee("E1", "Ann Lee", "Sales");
        addEmployee("E2", "Bob Cruz", "Kitchen");
    }

    /// Starts a case over on a new store holding the two employees.
    void freshStore()
    {
        // The old store has to go first, so that a dropped table or damaged row from the last case
        // cannot carry over. The window is left alone here and still shows the last case's result.
        removeStore();
        makeStore();
        seed();
    }

    // ChangeValue fills the field without sending a text event, so Enter is what submits the ID.
    // The wait has to come before any check, because the callers read the page and the store
    // directly afterwards. A failed ASSERT returns from this helper only; the calling test goes
    // on.
    void punch(const wxString& id)
    {
        frame->idField->ChangeValue(id);
        pressEnter(frame->idField);
        ASSERT_TRUE(storeAnswered());
    }

    // For the statuses with a fixed size. It does not check that the text fits the line;
    // EveryStatusFitsTheStatusLineOnOneLine does that separately.
    void expectStatus(const std::string& label, const wxColour& colour, int points)
    {
        EXPECT_EQ(text(frame->statusText->GetLabel()), label);
        EXPECT_EQ(frame->statusText->GetForegroundColour(), colour) << label;
        EXPECT_EQ(frame->statusText->GetFont().GetPointSize(), points) << label;
        EXPECT_EQ(frame->statusText->GetFont().GetWeight(), wxFONTWEIGHT_BOLD) << label;
    }

    /// A red status beyond the normal ones: the normal red size where it fits, else the largest that fits.
    void expectFittedStatus(const std::string& label)
    {
        EXPECT_EQ(text(frame->statusText->GetLabel()), label);
        EXPECT_EQ(frame->statusText->GetForegroundColour(), red) << label;
        EXPECT_EQ(frame->statusText->GetFont().GetWeight(), wxFONTWEIGHT_BOLD) << label;
        const int points = frame->statusText->GetFont().GetPointSize();
        EXPECT_LE(points, 26) << label;
        EXPECT_TRUE(statusFits(frame->statusText->GetFont())) << label << " at " << points << " points";
        wxFont larger = frame->statusText->GetFont();
        larger.SetPointSize(points + 1);
        // Proves the size is the largest possible, not merely small enough. At 22 points, for
        // instance, the text must fit at 22 and fail at 23. At 26 the upper check is skipped,
        // since the size may not grow past that even where there is room.
        if (points < 26) {
            EXPECT_FALSE(statusFits(larger)) << label << " could be larger";
        }
    }

    /// True when the status text in this font fits the status line on one line.
    bool statusFits(const wxFont& font) const
    {
        int width = 0, height = 0;
        // Passing the font measures the text without changing the control, so a size that is not
        // in use can be tried. The text is taken from the control, so the label under test must
        // already be showing.
        frame->statusText->GetTextExtent(frame->statusText->GetLabel(), &width, &height, nullptr, nullptr, &font);
        const wxSize line = frame->statusText->GetClientSize();
        return width <= line.x && height <= line.y;
    }

    // Same order as the columns in storedRecord, so the two vectors can be compared as they are.
    std::vector<std::string> shownRecord()
    {
        return {text(frame->dateInField->GetValue()), text(frame->timeInField->GetValue()),
                text(frame->dateOutField->GetValue()), text(frame->timeOutField->GetValue())};
    }

    // One row gives four strings. An ID with no row gives an empty vector, which is not equal to
    // four empty strings.
    static std::vector<std::string> storedRecord(const std::string& id)
    {
        return sql("select date_in, time_in, date_out, time_out from time_io where id = ?", {id});
    }

    /// The history of one ID, or nothing when the history cannot be read.
    static std::vector<std::string> history(const std::string& id)
    {
        SQLiteDB db("staff.db");
        // The results are one flat list of values with six per row, so two punches give 12
        // entries. Divide by six, or compare with a multiple of it, to count punches.
        db.exe("select * from logs_time_io where id = ?", {id});
        return db.results;
    }

    // The ID field is included, so this also proves that the ID just entered was taken off the
    // page. The status and note lines are not covered.
    void expectDetailsEmpty()
    {
        for (wxTextCtrl* field : {frame->idField, frame->nameField, frame->deptField, frame->dateInField,
                                  frame->timeInField, frame->dateOutField, frame->timeOutField})
            EXPECT_EQ(text(field->GetValue()), "") << field->GetName();
    }
};

TEST_F(PunchPage, SignInThenOutThenInAgainShowsTheStoredRecord)
{
    struct Step
    {
        std::string label;
        wxColour colour;
        bool closed; // the open record holds a sign-out
        size_t historyRows;
    };
    // The steps share one store and build on each other, so their order matters. The third shows
    // that signing in again opens a new record: the sign-out fields filled by the second step must
    // be empty once more.
    const Step steps[] = {
        {"SIGNED IN", green, false, 1},
        {"SIGNED OUT", blue, true, 2},
        {"SIGNED IN", green, false, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label + " #" + std::to_string(step.historyRows));
        agePunches("E1", 120); // each punch a new one, not a repeated scan
        punch("E1");

        expectStatus(step.label, step.colour, 32);
        EXPECT_EQ(text(frame->nameField->GetValue()), "Ann Lee");
        EXPECT_EQ(text(frame->deptField->GetValue()), "Sales");
        EXPECT_EQ(text(frame->idField->GetValue()), "");

        const auto stored = storedRecord("E1");
        // Matching alone would also pass if both sides were blank, so the lines below pin down
        // which of the four fields must be filled.
        EXPECT_EQ(shownRecord(), stored);
        EXPECT_FALSE(stored[0].empty());
        EXPECT_FALSE(stored[1].empty());
        EXPECT_EQ(stored[2].empty(), !step.closed);
        EXPECT_EQ(stored[3].empty(), !step.closed);
        // History rows add up while the open record is replaced: 6 values after the first punch,
        // 12 after the second, 18 after the third.
        EXPECT_EQ(history("E1").size(), step.historyRows * 6);
    }
    EXPECT_TRUE(history("E2").empty());
}

// IDs are matched character for character, with no trimming and no folding of case. Three of the
// cases differ from E1 only in a space or in case, so a looser match would punch Ann Lee.
TEST_F(PunchPage, AnIDThatIsNotExactlyStoredIsUnknown)
{
    struct Case
    {
        const char* what;
        wxString id;
    };
    const Case cases[] = {
        {"empty", ""},
        {"never stored", "E9"},
        {"trailing space", "E1 "},
        {"leading space", " E1"},
        {"other case", "e1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No ageing is needed here. Whether E2 counts as a new punch or a repeated scan makes no
        // difference, as long as the name is filled and there is something to be emptied.
        punch("E2"); // someone punched before: every detail is filled
        ASSERT_FALSE(frame->nameField->GetValue().empty());

        punch(c.id);
        expectStatus("Staff Does Not Exist", red, 26);
        expectDetailsEmpty();
    }
    // Catches a near match that was reported as unknown but still written under E1.
    EXPECT_TRUE(history("E1").empty());
    EXPECT_EQ(storedRecord("E1"), (std::vector<std::string>{"", "", "", ""}));
}

// An unknown ID changes both the colour and the size of the status, so a later valid punch has to
// set both back, from red at 26 to its own colour at 32. The unknown IDs in between must not
// disturb the turn either: E1 still goes in, out, in.
TEST_F(PunchPage, AValidPunchAfterAnUnknownIDIsLargeAndColouredAgain)
{
    punch("E1");
    punch("nobody");
    expectStatus("Staff Does Not Exist", red, 26);
    agePunches("E1", 120);
    punch("E1");
    expectStatus("SIGNED OUT", blue, 32);
    punch("nobody");
    agePunches("E1", 120);
    punch("E1");
    expectStatus("SIGNED IN", green, 32);
}

// The ID is known, so the name and department must appear even though the punch failed. That sets
// this status apart from an unknown ID, where the details are empty.
TEST_F(PunchPage, AFoundEmployeeWhosePunchIsNotWrittenIsToldSo)
{
    struct Case
    {
        const char* what;
        const char* breakage;
        std::vector<std::string> shown; // date in, time in, date out, time out
    };
    // The expected fields are listed apart from the stored record because the two can differ: with
    // the row deleted the store returns no values at all, while the page still shows four empty
    // fields. The irregular row has a sign-out but no sign-in, and the page shows it as it stands.
    const Case cases[] = {
        {"no open record", "delete from time_io where id = 'E1'", {"", "", "", ""}},
        {"irregular open record",
         "update time_io set date_in = '', time_in = '', date_out = '2024-05-02', time_out = '17:00:00' "
         "where id = 'E1'",
         {"", "", "2024-05-02", "17:00:00"}},
        {"history cannot be written", "drop table logs_time_io", {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshStore();

        punch("E2"); // the person before succeeded
        expectStatus("SIGNED IN", green, 32);

        // The damage is done after E2 has signed in, so the page holds a green success that the
        // failed punch has to replace.
        sql(c.breakage);
        // Read after the damage, so the comparison below is with the damaged record. In the last
        // case it shows that the open record is not changed when its history row cannot be
        // written. The history check adds nothing there, because history returns nothing once its
        // table is gone.
        const auto recordBefore = storedRecord("E1");
        punch("E1");

        expectFittedStatus("Punch Not Recorded");
        EXPECT_EQ(text(frame->nameField->GetValue()), "Ann Lee");
        EXPECT_EQ(text(frame->deptField->GetValue()), "Sales");
        EXPECT_EQ(text(frame->idField->GetValue()), "");
        EXPECT_EQ(shownRecord(), c.shown);
        EXPECT_EQ(storedRecord("E1"), recordBefore);
        EXPECT_TRUE(history("E1").empty());
    }
}

TEST_F(PunchPage, AStoreThatCannotBeReadIsNotMistakenForAnUnknownID)
{
    struct Case
    {
        const char* what;
        std::function<void()> breakStore;
    };
    // The store fails at three levels: a query on a database that opens, a file that is not there,
    // and a path that exists but is no file. SQLite by default creates a missing file, so the
    // second case also requires that an absent store is reported and not taken for a new, empty
    // one.
    const Case cases[] = {
        {"staff table missing", [] { sql("drop table staff"); }},
        {"store file missing", [] { removeStore(); }},
        {"store is a folder",
         [] {
             removeStore();
             std::filesystem::create_directory("staff.db");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshStore();
        punch("E1");
        expectStatus("SIGNED IN", green, 32);

        c.breakStore();
        // E1 signed in a moment ago, yet the answer must not be taken from that earlier punch:
        // with the store gone, even a repeated scan reports the database.
        punch("E1");
        expectFittedStatus("Database Unavailable");
        expectDetailsEmpty();
    }
}

TEST_F(PunchPage, EveryStatusFitsTheStatusLineOnOneLine)
{
    struct Case
    {
        const char* label;
        std::function<void()> bringAbout;
        wxColour colour;
        std::optional<int> points; // none: fitted to the line
    };
    // The cases run in order on one store. The sign-out needs the sign-in before it, and the two
    // that do damage come last: first the history table is dropped, then the whole store is
    // removed.
    const Case cases[] = {
        {"SIGNED IN", [this] { punch("E1"); }, green, 32},
        {"SIGNED OUT",
         [this] {
             agePunches("E1", 120);
             punch("E1");
         },
         blue, 32},
        {"Staff Does Not Exist", [this] { punch("E9"); }, red, 26},
        {"Punch Not Recorded",
         [this] {
             sql("drop table logs_time_io");
             punch("E2");
         },
         red, std::nullopt},
        {"Database Unavailable",
         [this] {
             removeStore();
             punch("E1");
         },
         red, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.bringAbout();
        if (c.points)
            expectStatus(c.label, c.colour, *c.points);
        else
            expectFittedStatus(c.label);
        // Needed for the fixed sizes, where only the label and look have been checked so far.
        EXPECT_TRUE(statusFits(frame->statusText->GetFont()));
    }
}

TEST_F(PunchPage, ARepeatedScanSaysSoAnUnknownIDIsNamedAndThePageEmptiesItself)
{
    punch("E1");
    expectStatus("SIGNED IN", green, 32);
    // Read before the second scan, so the note is compared with the time of the punch that was
    // really recorded.
    const std::string signedAt = text(frame->timeInField->GetValue());
    EXPECT_EQ(text(frame->noteText->GetLabel()), "");
    punch("E1");
    expectStatus("SIGNED IN", green, 32);
    // Only hours and minutes are quoted: a sign-in at 08:15:42 gives "Already recorded at 08:15".
    EXPECT_EQ(text(frame->noteText->GetLabel()), "Already recorded at " + signedAt.substr(0, 5));
    EXPECT_EQ(history("E1").size(), 6u) << "nothing new was written";

    punch("Z9");
    expectStatus("Staff Does Not Exist", red, 26);
    EXPECT_EQ(text(frame->noteText->GetLabel()), "ID read: Z9");

    // Set only after the earlier results have been read, since so short a delay could empty the
    // page before the checks got to it. It has to take effect on the result already showing, as no
    // punch follows.
    frame->setResultClearDelay(200);
    EXPECT_TRUE(waitUntil([&] { return frame->statusText->GetLabel().empty(); }));
    EXPECT_EQ(text(frame->noteText->GetLabel()), "");
    expectDetailsEmpty();
    // The next scan is typed into whichever control has the focus, so it must be back in the ID
    // field without a click.
    EXPECT_EQ(wxWindow::FindFocus(), frame->idField);
}

// With a file store that is away, the scan is refused and the person is told; it is not put aside
// in a journal to be written later.
TEST_F(PunchPage, AStoreFileThatIsAwayKeepsNoScan)
{
    removeStore();
    punch("E1");
    expectFittedStatus("Database Unavailable");
    EXPECT_FALSE(std::filesystem::exists("punch.journal")) << "a file store's journal would share its disk";
}

TEST_F(PunchPage, ClearFieldsEmptiesThePageButLeavesStatusLookAndStore)
{
    punch("E1");
    // Typed but not submitted. Clearing has to drop it without punching, which the empty history
    // of E2 proves at the end.
    frame->idField->ChangeValue("E2");
    const auto historyBefore = history("E1");

    click(frame->clearButton);

    expectDetailsEmpty();
    EXPECT_EQ(text(frame->statusText->GetLabel()), "");
    // Only the text of the status is emptied. Colour and size stay as the sign-in left them until
    // the next result sets its own.
    EXPECT_EQ(frame->statusText->GetForegroundColour(), green);
    EXPECT_EQ(frame->statusText->GetFont().GetPointSize(), 32);
    EXPECT_EQ(history("E1"), historyBefore);
    EXPECT_TRUE(history("E2").empty());
}

TEST_F(PunchPage, ClockShowsTimeThenDateAndKeepsTicking)
{
    // Groups 1 to 3 are the time and 4 to 6 are day, month and year, so the date is put together
    // again from the last three.
    const std::regex form(R"((\d\d):(\d\d):(\d\d) (\d\d)-(\d\d)-(\d{4}))");
    ASSERT_TRUE(waitUntil([&] { return frame->clockLabel->GetLabel() != "Clock:"; }));

    // The date is taken on both sides of reading the label, so a midnight falling in between does
    // not fail the test.
    const wxString before = wxDateTime::Today().Format("%d-%m-%Y");
    const std::string first = text(frame->clockLabel->GetLabel());
    const wxString after = wxDateTime::Today().Format("%d-%m-%Y");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(first, parts, form)) << first;
    const std::string date = parts[4].str() + "-" + parts[5].str() + "-" + parts[6].str();
    EXPECT_TRUE(date == text(before) || date == text(after)) << first;
    EXPECT_LT(std::stoi(parts[1].str()), 24);

    EXPECT_TRUE(waitUntil([&] { return text(frame->clockLabel->GetLabel()) != first; }));
}

// The clock shows the wall clock punches are stamped by: the store's zone, not this PC's.
TEST_F(PunchPage, ClockShowsTheStoresZone)
{
    // These zones are 13 or 14 hours apart, so a clock running on this PC's own zone could not
    // match both.
    for (const char* zone : {"Asia/Tokyo", "America/New_York"}) {
        SCOPED_TRACE(zone);
        // The old row is deleted first so that the second round replaces the zone of the first and
        // does not add to it.
        sql("delete from config where key = 'timezone'");
        sql("insert into config (id, key, value) values (3, 'timezone', ?)", {zone});
        frame->Destroy();
        // wxWidgets puts off the deletion of a top-level window, so the old one must be gone
        // before another is opened. The new window then starts with the changed zone in the store.
        ASSERT_TRUE(windowGone());
        openWindow();
        ASSERT_TRUE(waitUntil([&] { return frame->clockLabel->GetLabel() != "Clock:"; }));
        const auto there = payroll::TimeZone::named(zone);
        ASSERT_TRUE(there);
        // Read between two readings of the store's clock, so a new hour or day between them is allowed for.
        const payroll::Stamp before = payroll::stampAt(*there, std::time(nullptr));
        const std::string shown = text(frame->clockLabel->GetLabel());
        const payroll::Stamp after = payroll::stampAt(*there, std::time(nullptr));
        // Gives the hour and the date in the clock's order: 17:03:09 on 2024-05-02 becomes "17
        // 02-05-2024".
        const auto face = [](const payroll::Stamp& s) {
            return s.time.substr(0, 2) + " " + s.date.substr(8, 2) + "-" + s.date.substr(5, 2) + "-" + s.date.substr(0, 4);
        };
        // Cuts the same form out of the label. From "17:03:09 02-05-2024" it keeps "17" and, from
        // position 8, " 02-05-2024" with its leading space. Minutes and seconds are left out
        // because they may move on between the readings.
        const std::string got = shown.substr(0, 2) + shown.substr(8);
        EXPECT_TRUE(got == face(before) || got == face(after)) << shown << " at " << before.date << " " << before.time;
    }
}

TEST_F(PunchPage, ClockReadsClockUntilItsFirstTick)
{
    frame->Destroy();
    ASSERT_TRUE(windowGone());
    // The label is read straight after construction with no events handled in between, so no timer
    // tick can have replaced the text.
    frame = new OstrelFrm(nullptr);
    EXPECT_EQ(text(frame->clockLabel->GetLabel()), "Clock:");
}

// Kept apart from PunchPage because these tests look at the window as it opens: they punch nobody
// and need no employees.
class PunchLayout : public KioskTest
{
};

// Compares the panel's children with the table one by one. wxWidgets moves the focus in creation
// order by default, so a control created in another place changes the order for the Tab key too.
TEST_F(PunchLayout, ControlsAreCreatedInOrderWithTheirPlaceFontAndColour)
{
    struct Control
    {
        wxClassInfo* kind;
        const char* name; // empty: unnamed box
        const char* label;
        wxRect place; // the window's own table
        int points;
        wxFontWeight weight;
        long style;
        std::optional<wxColour> colour;
        bool buttonFace; // read-only field on the button-face background
    };
    const wxFontWeight normal = wxFONTWEIGHT_NORMAL;
    const wxFontWeight bold = wxFONTWEIGHT_BOLD;
    const long right = wxALIGN_RIGHT;
    // Without wxST_NO_AUTORESIZE a static text resizes itself to each new label, and the status
    // would no longer have a fixed line to be fitted to.
    const long centred = wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE;
    const long shown = wxTE_READONLY | wxNO_BORDER;
    auto* box = wxCLASSINFO(wxStaticBox);
    auto* label = wxCLASSINFO(wxStaticText);
    auto* field = wxCLASSINFO(wxTextCtrl);
    // A new control on the panel needs its row at the same position here. The clock's label is
    // left empty because its text is not compared.
    const Control controls[] = {
        {box, "", "", punchlayout::punchBox, 8, normal, 0, {}, false},
        {box, "", "Details", punchlayout::detailsBox, 11, bold, 0, {}, false},
        {field, "idField", "", punchlayout::idField, 8, normal, wxTE_PROCESS_ENTER, {}, false},
        {label, "idLabel", "ID:", punchlayout::idLabel, 10, normal, right, {}, false},
        {field, "nameField", "", punchlayout::nameField, 9, normal, shown, {}, true},
        {field, "deptField", "", punchlayout::deptField, 9, normal, shown, {}, true},
        {label, "deptLabel", "Department:", punchlayout::deptLabel, 10, normal, right, {}, false},
        {box, "", "Date/Time", punchlayout::dateTimeBox, 11, bold, 0, {}, false},
        {field, "dateInField", "", punchlayout::dateInField, 9, bold, shown, green, true},
        {field, "timeInField", "", punchlayout::timeInField, 9, bold, shown, green, true},
        {label, "dateInLabel", "Date In:", punchlayout::dateInLabel, 10, normal, right, {}, false},
        {label, "timeInLabel", "Time In:", punchlayout::timeInLabel, 10, normal, right, {}, false},
        {label, "dateOutLabel", "Date Out:", punchlayout::dateOutLabel, 10, normal, right, {}, false},
        {field, "dateOutField", "", punchlayout::dateOutField, 9, bold, shown, blue, true},
        {label, "timeOutLabel", "Time Out:", punchlayout::timeOutLabel, 10, normal, right, {}, false},
        {field, "timeOutField", "", punchlayout::timeOutField, 9, bold, shown, blue, true},
        {label, "nameLabel", "Name:", punchlayout::nameLabel, 10, normal, right, {}, false},
        {box, "", "Status", punchlayout::statusBox, 11, bold, 0, {}, false},
        {label, "statusText", " ", punchlayout::statusText, 26, bold, centred, blue, false},
        {label, "noteText", "", punchlayout::noteText, 9, bold, centred, {}, false},
        {wxCLASSINFO(wxButton), "clearButton", "&Clear Fields", punchlayout::clearButton, 8, normal, 0, {}, false},
        {box, "", "Clock", punchlayout::clockBox, 10, bold, wxRAISED_BORDER, {}, false},
        {label, "clockLabel", "", punchlayout::clockLabel, 14, bold, centred, wxColour(0, 128, 0), false},
    };

    const wxWindowList& children = frame->punchPanel->GetChildren();
    // Fatal on purpose: the loop steps through the children by the length of the table and would
    // run past the end of a shorter list.
    ASSERT_EQ(children.size(), std::size(controls));
    auto child = children.begin();
    for (const Control& c : controls) {
        wxWindow* w = *child++;
        SCOPED_TRACE(std::string(c.name) + " " + c.label);
        EXPECT_TRUE(w->IsKindOf(c.kind)) << w->GetClassInfo()->GetClassName();
        // wxWidgets gives a control created without a name a default one, so the boxes are not
        // checked by name.
        if (*c.name) {
            EXPECT_EQ(text(w->GetName()), c.name);
        }
        if (c.kind == field) {
            EXPECT_EQ(text(static_cast<wxTextCtrl*>(w)->GetValue()), "");
        } else if (std::string(c.name) != "clockLabel") { // the clock has ticked by now
            EXPECT_EQ(text(w->GetLabel()), c.label);
        }
        EXPECT_EQ(w->GetPosition(), c.place.GetPosition());
        EXPECT_EQ(w->GetSize(), c.place.GetSize());
        EXPECT_EQ(w->GetFont().GetPointSize(), c.points);
        EXPECT_EQ(w->GetFont().GetWeight(), c.weight);
        EXPECT_EQ(w->GetFont().GetStyle(), wxFONTSTYLE_NORMAL);
        // Only the listed bits must be present. Others may be set as well, and a style of 0 asks
        // for nothing.
        EXPECT_EQ(w->GetWindowStyleFlag() & c.style, c.style);
        if (c.colour) {
            EXPECT_EQ(w->GetForegroundColour(), *c.colour);
        }
        if (c.buttonFace) {
            EXPECT_EQ(w->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
            EXPECT_FALSE(static_cast<wxTextCtrl*>(w)->IsEditable());
        }
    }
    EXPECT_TRUE(frame->idField->IsEditable());
    EXPECT_FALSE(frame->idField->IsMultiLine());
}

TEST_F(PunchLayout, WindowOpensOnThePunchPageAtItsMinimumSize)
{
    EXPECT_EQ(text(frame->GetTitle()), "Ostrel");
    EXPECT_TRUE(frame->GetIcon().IsOk());
    EXPECT_EQ(frame->GetIcon().GetWidth(), 32);
    EXPECT_EQ(frame->GetIcon().GetHeight(), 32);
    const long style = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX | wxRESIZE_BORDER;
    EXPECT_EQ(frame->GetWindowStyleFlag() & style, style);
    EXPECT_EQ(frame->GetClientSize(), wxSize(610, 465));
    // The minimum is the size of the whole window with its frame, whereas the 610 by 465 above is
    // the client area.
    EXPECT_EQ(frame->GetMinSize(), frame->GetSize());

    wxNotebook* notebook = frame->mainNotebook;
    // Fatal, because the lines below ask for pages by index.
    ASSERT_EQ(notebook->GetPageCount(), 3u);
    EXPECT_EQ(text(notebook->GetPageText(0)), "Ostrel");
    EXPECT_EQ(text(notebook->GetPageText(1)), "Logs");
    EXPECT_EQ(text(notebook->GetPageText(2)), "System");
    EXPECT_EQ(notebook->GetSelection(), 0);
    EXPECT_EQ(notebook->GetPage(0), frame->punchPage);
    EXPECT_EQ(notebook->GetFont().GetPointSize(), 8);
    EXPECT_EQ(frame->punchPanel->GetSize(), wxSize(458, 421));
}

TEST_F(PunchLayout, WindowCannotShrinkAndKeepsPagesCentredWhenEnlarged)
{
    const wxSize initial = frame->GetSize();
    // Asks for less than the minimum in both directions; the request has to be held at the opening
    // size.
    frame->SetSize(initial.x - 200, initial.y - 150);
    pumpEvents();
    EXPECT_GE(frame->GetSize().x, initial.x);
    EXPECT_GE(frame->GetSize().y, initial.y);

    frame->SetSize(initial.x + 240, initial.y + 160);
    // The pages are laid out by events after the resize, so the positions mean nothing until the
    // page has grown.
    ASSERT_TRUE(waitUntil([&] { return frame->punchPage->GetSize().x > 600; }));
    pumpEvents();
    for (wxWindow* panel : {static_cast<wxWindow*>(frame->punchPanel), static_cast<wxWindow*>(frame->logsPanel),
                            static_cast<wxWindow*>(frame->sysPanel)}) {
        const wxSize page = panel->GetParent()->GetSize();
        const wxRect placed = panel->GetRect();
        SCOPED_TRACE(text(panel->GetName()));
        // A centred panel has equal space on both sides, so twice its offset plus its width gives
        // the page width. The tolerance of 1 is for odd remainders: a 458 wide panel on a 701 wide
        // page sits at 121, which gives 700.
        EXPECT_NEAR(placed.x * 2 + placed.width, page.x, 1);
        EXPECT_NEAR(placed.y * 2 + placed.height, page.y, 1);
    }
}

}
