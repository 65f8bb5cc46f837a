"""Delivery into CrossPoint's AUTOEXEC directory and the program's own
files when a run is killed: runs killed at every write, rename, link,
unlink, truncation and close (the crash table, see crash.py), one scenario
a case."""
import crash
import e2e
from delivery import CALENDAR_DAT, PLAIN_DAT, ZBOX_DAT, build_import, write_files
from e2e import log_line
from test_compaction import DAT as COMPACTION_DAT

SCENARIOS = {
    "zconnect": crash.Scenario("daily run, ZConnect box", lambda t: write_files(t, ZBOX_DAT),
                               ["/Q"]),
    "plain": crash.Scenario("daily run, plain messages", lambda t: write_files(t, PLAIN_DAT),
                            ["/Q"]),
    "report": crash.Scenario(
        "report and calendar",
        lambda t: write_files(t, ["S:ALTBOX", "A:Otto@altbox.de", "D:GEBURTSTAG,21.12.1960,0",
                                  "S:ZBOX", "A:Anna Meier@ZBOX", "D:GEBURTSTAG,24.12.1980,3"]
                              + CALENDAR_DAT),
        ["/Q", "/R"]),
    "log_cut": crash.Scenario(
        "log cut /L:30",
        lambda t: write_files(t, ZBOX_DAT[:5], log=[
            "# Jubilot-Log",
            log_line("Weg@ZBOX", "GEBURTSTAG", "20.11.2026"),      # 31 days ago: cut
            log_line("Bleibt@ZBOX", "GEBURTSTAG", "21.11.2026"),   # 30 days ago: kept
            log_line("Weg2@ALTBOX", "NAMENSTAG", "01.01.2026"),
            log_line("Neu@ZBOX", "GEBURTSTAG", "20.12.2026")]),
        ["/Q", "/L:30"]),
    "compaction": crash.Scenario("compaction /C", lambda t: write_files(t, COMPACTION_DAT),
                                 ["/Q", "/C"], dat="replaced"),
    "import": crash.Scenario("import /ADD: /B", build_import, ["/Q", "/B", "/ADD:MAIL.PUF"],
                             dat="appended"),
}


class CrashTable(e2e.Case):
    """Each scenario killed at every call of each system call of the table;
    one summary line per scenario goes to the console."""

    def test_daily_run_with_a_zconnect_box(self):
        crash.run_table(self, SCENARIOS["zconnect"])

    def test_daily_run_with_plain_messages(self):
        crash.run_table(self, SCENARIOS["plain"])

    def test_report_and_calendar_mail(self):
        crash.run_table(self, SCENARIOS["report"])

    def test_log_cut(self):
        crash.run_table(self, SCENARIOS["log_cut"])

    def test_compaction(self):
        crash.run_table(self, SCENARIOS["compaction"])

    def test_import(self):
        crash.run_table(self, SCENARIOS["import"])
