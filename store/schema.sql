-- The store shared by the kiosk and the console. Column order matters: rows are
-- inserted with plain value lists and read back by position.
PRAGMA journal_mode = WAL;

CREATE TABLE staff (
    id   TEXT UNIQUE,
    name TEXT DEFAULT '',
    dept TEXT DEFAULT ''
);

-- One open record per employee: the last sign-in and the sign-out that closed it.
CREATE TABLE time_io (
    id       TEXT UNIQUE,
    date_in  TEXT DEFAULT '',
    time_in  TEXT DEFAULT '',
    date_out TEXT DEFAULT '',
    time_out TEXT DEFAULT '',
    remarks  TEXT DEFAULT ''
);

-- Punch history: a row per sign-in (out-columns empty) and a complete row per sign-out.
CREATE TABLE logs_time_io (
    id       TEXT,
    date_in  TEXT DEFAULT '',
    time_in  TEXT DEFAULT '',
    date_out TEXT DEFAULT '',
    time_out TEXT DEFAULT '',
    remarks  TEXT DEFAULT ''
);
CREATE INDEX logs_time_io_id_date_in  ON logs_time_io (id, date_in);
CREATE INDEX logs_time_io_id_date_out ON logs_time_io (id, date_out);
CREATE INDEX logs_time_io_date_in     ON logs_time_io (date_in);
-- Payroll: records that end on or after a day, with where they began, without reading the rows.
CREATE INDEX logs_time_io_date_out_date_in ON logs_time_io (date_out, date_in);

-- Punches an entrance kept while the store was away and sent later: each punch id once, what it did, and
-- the history row it made (the sign-in by id, scan_date and scan_time; the sign-out by date_out and time_out).
-- kind: in, out, repeat (within the minute: nothing written), after (a later punch was there: nothing written).
CREATE TABLE late_punches (
    punch_id  TEXT UNIQUE,
    id        TEXT,
    scan_date TEXT,
    scan_time TEXT,
    kind      TEXT,
    status    INTEGER,
    date_in   TEXT,
    time_in   TEXT,
    date_out  TEXT,
    time_out  TEXT,
    applied   TEXT
);
CREATE INDEX late_punches_id ON late_punches (id, scan_date);

CREATE TABLE holi (
    id    INTEGER PRIMARY KEY AUTOINCREMENT,
    name  TEXT,
    date1 TEXT,
    UNIQUE (name, date1)
);

CREATE TABLE config (
    id    INTEGER PRIMARY KEY,
    key   TEXT UNIQUE,
    value TEXT
);

CREATE TABLE temp (
    id        TEXT,
    days      NUMERIC,
    hours     NUMERIC,
    othours   NUMERIC,
    holihours NUMERIC,
    otpay     NUMERIC,
    regpay    NUMERIC,
    holipay   NUMERIC,
    totalpay  NUMERIC
);

-- Corrections of punches: the stamps before and after each change, why and when it was made. A store made
-- before it has none until its first correction makes it; programs that do not know it leave it alone.
CREATE TABLE IF NOT EXISTS corrections (
    id           TEXT,
    changed      TEXT,
    old_date_in  TEXT DEFAULT '',
    old_time_in  TEXT DEFAULT '',
    old_date_out TEXT DEFAULT '',
    old_time_out TEXT DEFAULT '',
    new_date_in  TEXT DEFAULT '',
    new_time_in  TEXT DEFAULT '',
    new_date_out TEXT DEFAULT '',
    new_time_out TEXT DEFAULT '',
    reason       TEXT DEFAULT ''
);

INSERT INTO config (id, key, value) VALUES (1, 'adminpw', '');
INSERT INTO config (id, key, value) VALUES (2, 'syspolicy', '1');
