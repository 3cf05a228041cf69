/*
 * Runs tolvane-cli import as a child process against MIB files written into each test's temporary
 * folder, checking exit statuses, reports, diagnostics and the written library bytes. CliTest
 * supplies the folder and write(); ImportCommand adds cli(), which prefixes the "import" command,
 * and demo(), which copies the DEMO-MIB fixture in. ScopedEnvironment sets a variable such as
 * MIBDIRS or XDG_CACHE_HOME for the child processes started while it lives and restores the old
 * state afterwards. Some tests start QProcess or /bin/sh directly, when they need a FIFO, raw name
 * bytes, a resource limit or a working directory.
 */
#include "clitest.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

using namespace Qt::Literals::StringLiterals;

namespace {

// Sets an environment variable, which tolvane-cli inherits, for as long as it lives.
class ScopedEnvironment {
public:
  // Records whether the variable was set and its old value before overwriting it. qgetenv alone
  // gives an empty value both for unset and for set-to-empty, so m_wasSet is needed to tell the
  // destructor which of the two to restore.
  ScopedEnvironment(const char *name, const QByteArray &value)
      : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_saved(qgetenv(name)) {
    qputenv(name, value);
  }
  // Puts back the saved value, or removes the variable if it was unset before. Processes started
  // after this see the environment as it was before the constructor ran.
  ~ScopedEnvironment() {
    if (m_wasSet)
      qputenv(m_name, m_saved);
    else
      qunsetenv(m_name);
  }
  // A copy would restore the variable a second time, possibly after a later change, so copies and
  // moves are ruled out.
  Q_DISABLE_COPY_MOVE(ScopedEnvironment)

private:
  // Only the pointer is kept, so the name must outlive the object. Every use here passes a string
  // literal.
  const char *m_name;
  bool m_wasSet;
  QByteArray m_saved;
};

// Import tests share the temporary folder from CliTest. demo() may be called more than once, since
// each call rewrites the same file.
class ImportCommand : public CliTest {
protected:
  Outcome cli(const QStringList &args) { return runCli(u"import"_s, args); }
  // Copies the DEMO-MIB fixture from the source tree into the temporary folder and returns the
  // copy's path. Its six OIDs are counted by the reports below.
  QString demo() {
    QFile fixture(QStringLiteral(TOLVANE_SOURCE_DIR "/tests/import/fixtures/DEMO-MIB.mib"));
    EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
    return write(u"DEMO-MIB.mib"_s, fixture.readAll());
  }
};

TEST_F(ImportCommand, ImportsReportsAndWritesTheLibrary) {
  const QString out = dir.filePath(u"out.vqlib"_s);
  const Outcome run = cli({u"-o"_s, out, demo()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The summary line goes to standard output when the library goes to a file.
  EXPECT_TRUE(run.out.contains(u"Sucessfully imported OIDs: 6 of 6\n")) << run.out;
  EXPECT_TRUE(run.out.contains(u"OIDs that were useful for Volq: 6\n")) << run.out;
  QFile written(out);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray bytes = written.readAll();
  // The library file begins with the UTF-8 byte order mark, followed by the XML declaration.
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml"));
  EXPECT_TRUE(bytes.contains("DEMO-MIB|demo system|demo cpu load percent"));
}

TEST_F(ImportCommand, ParseErrorEndsOneFileAndTheRunGoesOn) {
  const QString broken =
      write(u"BROKEN-MIB.mib"_s, "BROKEN-MIB DEFINITIONS ::= BEGIN\nfoo OBJECT IDENTIFIER ::= { & }\nEND\n");
  const QString needsBroken =
      write(u"USER-MIB.mib"_s, "USER-MIB DEFINITIONS ::= BEGIN\nIMPORTS foo FROM BROKEN-MIB;\nEND\n");
  const QString out = dir.filePath(u"out.vqlib"_s);
  // The broken file comes first, so the test shows that a parse error does not stop the files
  // after it: DEMO-MIB is still reported. The exit status is 1.
  const Outcome run = cli({u"-o"_s, out, broken, needsBroken, demo()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(broken + u":2:29: error: Unexpected character \"&\".\n")) << run.err;
  // USER-MIB itself parses, but it imports from the broken module, so it gets a note rather than
  // an error of its own.
  EXPECT_TRUE(run.err.contains(needsBroken + u": note: the error is in a module this file needs")) << run.err;
  EXPECT_TRUE(run.out.contains(u"Report for " + dir.filePath(u"DEMO-MIB.mib"_s))) << run.out;
  EXPECT_TRUE(QFile::exists(out));  // parse errors do not stop the output
}

TEST_F(ImportCommand, ASecondModuleInOneFileFailsTheImport) {
  const QString two = write(u"TWO-MIB.mib"_s,
                            "TWO-MIB DEFINITIONS ::= BEGIN\nEND\n"
                            "SECOND-MIB DEFINITIONS IMPLICIT TAGS ::= BEGIN\n"
                            "s OBJECT IDENTIFIER ::= { iso 3 }\nEND\n");
  const Outcome run = cli({two});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(two + u":1:1: error: File contains more than one \"DEFINITIONS ::=\" blocks."))
      << run.err;
}

TEST_F(ImportCommand, ExitCodesForRefusedInputUnreadableFilesAndBadArguments) {
  const QString orphan =
      write(u"ORPHAN-MIB.mib"_s,
            "ORPHAN-MIB DEFINITIONS ::= BEGIN\n"
            "o OBJECT-TYPE SYNTAX INTEGER ACCESS read-only STATUS mandatory ::= { nowhere 1 }\n"
            "END\n");
  const QString out = dir.filePath(u"out.vqlib"_s);
  // The parent "nowhere" is never defined, so the OID cannot be resolved and the import is refused
  // with status 1.
  EXPECT_EQ(cli({orphan}).exitCode, 1);  // an OID that does not reach iso
  // The only input cannot be read. The status is 2, and with nothing imported no library is
  // written.
  const Outcome missing = cli({u"-o"_s, out, dir.filePath(u"NOPE.mib"_s)});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_FALSE(QFile::exists(out));
  EXPECT_EQ(cli({}).exitCode, 2);
  // An option that needs a value but gets none is a usage error, as is an unknown option on the
  // next line.
  EXPECT_EQ(cli({u"--user-dir"_s}).exitCode, 2);
  EXPECT_EQ(cli({u"--frobnicate"_s, orphan}).exitCode, 2);
}

// --units-clause reads an object's UNITS; without it the library is what it has always been.
TEST_F(ImportCommand, UnitsClauseOptionReadsTheUnitsClause) {
  const QString mib = write(u"TEMP-MIB.mib"_s,
                            "TEMP-MIB DEFINITIONS ::= BEGIN\n"
                            "IMPORTS OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI;\n"
                            "temp OBJECT IDENTIFIER ::= { enterprises 4711 }\n"
                            "tempInlet OBJECT-TYPE SYNTAX Integer32 UNITS \"0.1 degrees Celsius\"\n"
                            "  MAX-ACCESS read-only STATUS current DESCRIPTION \"d\" ::= { temp 1 }\n"
                            "END\n");
  // Imports TEMP-MIB with the given options into the same out.vqlib, which is overwritten on each
  // call. It returns the text with whitespace collapsed, so the XML indentation cannot affect the
  // comparisons.
  const auto library = [&](const QStringList &options) {
    const QString out = dir.filePath(u"out.vqlib"_s);
    const Outcome run = cli(options + QStringList{u"-o"_s, out, mib});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    QFile written(out);
    EXPECT_TRUE(written.open(QIODevice::ReadOnly));
    return QString::fromUtf8(written.readAll()).simplified();
  };
  const QString plain = library({});
  // Without the option the entry keeps the units "#" and scale 1.
  EXPECT_TRUE(plain.contains(u"<units> # </units>")) << plain;
  EXPECT_TRUE(plain.contains(u"<scale> 1 </scale>")) << plain;
  const QString read = library({u"--units-clause"_s});
  EXPECT_TRUE(read.contains(u"<units> degrees Celsius </units>")) << read;
  // The clause "0.1 degrees Celsius" becomes the units "degrees Celsius" and a scale of 10 with
  // multiply set to no.
  EXPECT_TRUE(read.contains(u"<scale> 10 </scale> <multiply> no </multiply>")) << read;
  // After undoing the two differences, the libraries are identical. The option changes only the
  // units and the scale.
  EXPECT_EQ(QString(read).replace(u"degrees Celsius"_s, u"#"_s).replace(u"<scale> 10 "_s, u"<scale> 1 "_s),
            plain);
}

// An import error (not a parse error) ends the run as in the editor: the files after it are
// skipped, the entries imported before stay and are written, and the exit status is 1.
TEST_F(ImportCommand, AnImportErrorKeepsAndWritesTheEntriesImportedBefore) {
  // SNMPv2-SMI is found in the stdmib folder passed with --std-dir.
  const QByteArray imports = "IMPORTS OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI;\n";
  // badEntry AUGMENTS baseEntry, whose SYNTAX MissingEntry is never defined. The import fails on
  // badCol with the message checked below.
  const QString bad =
      write(u"BAD-MIB.mib"_s,
            "BAD-MIB DEFINITIONS ::= BEGIN\n" + imports +
                "bad OBJECT IDENTIFIER ::= { enterprises 66 }\n"
                "baseEntry OBJECT-TYPE SYNTAX MissingEntry MAX-ACCESS not-accessible STATUS current "
                "DESCRIPTION \"b\" ::= { bad 3 }\n"
                "badTable OBJECT-TYPE SYNTAX SEQUENCE OF BadEntry MAX-ACCESS not-accessible STATUS "
                "current DESCRIPTION \"t\" ::= { bad 2 }\n"
                "badEntry OBJECT-TYPE SYNTAX BadEntry MAX-ACCESS not-accessible STATUS current "
                "DESCRIPTION \"r\" AUGMENTS { baseEntry } ::= { badTable 1 }\n"
                "BadEntry ::= SEQUENCE { badCol Integer32 }\n"
                "badCol OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current "
                "DESCRIPTION \"c\" ::= { badEntry 1 }\nEND\n");
  const QString later = write(
      u"LATER-MIB.mib"_s, "LATER-MIB DEFINITIONS ::= BEGIN\n" + imports +
                              "laterValue OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current "
                              "DESCRIPTION \"l\" ::= { enterprises 67 }\nEND\n");
  const QString out = dir.filePath(u"out.vqlib"_s);
  const QStringList args{u"--std-dir"_s, QStringLiteral(TOLVANE_SOURCE_DIR "/stdmib"), u"-o"_s, out};
  // Order matters here: DEMO-MIB is imported before the failing file and LATER-MIB comes after it.
  const Outcome run = cli(args + QStringList{demo(), bad, later});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(bad + u": The row \"baseEntry\" of table column \"badCol\"")) << run.err;
  QFile written(out);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the entries of DEMO-MIB are lost";
  const QByteArray bytes = written.readAll();
  EXPECT_TRUE(bytes.contains("DEMO-MIB|demo system|demo cpu load percent"));
  // LATER-MIB is never imported, so none of its text reaches the library.
  EXPECT_FALSE(bytes.contains("LATER-MIB")) << "the files after the error are skipped";
}

// "-o -" writes the library to standard output; a target that is not a regular file (here a
// FIFO) is written in place, never replaced by a regular file.
TEST_F(ImportCommand, StandardOutputAndFifosAreWrittenInPlace) {
  const QString file = dir.filePath(u"out.vqlib"_s);
  // The library written to a regular file is the reference for the bytes expected on standard
  // output and through the FIFO.
  ASSERT_EQ(cli({u"-o"_s, file, demo()}).exitCode, 0);
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray library = written.readAll();

  QProcess toStdout;
  // With "-o -" the library goes to standard output.
  toStdout.start(QStringLiteral(TOLVANE_BIN_DIR "/tolvane-cli"), {u"import"_s, u"-o"_s, u"-"_s, demo()});
  ASSERT_TRUE(toStdout.waitForFinished(30000));
  EXPECT_EQ(toStdout.exitCode(), 0);
  // The library alone goes to standard output, byte for byte as in the file.
  EXPECT_EQ(toStdout.readAllStandardOutput(), library) << "reports go to the error stream";
  EXPECT_TRUE(toStdout.readAllStandardError().contains("Sucessfully imported OIDs: 6 of 6"));

  const QByteArray fifo = QFile::encodeName(dir.filePath(u"fifo"_s));
  // The FIFO lives in the temporary folder and is removed with it.
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  // Opened without blocking before the writer comes; once the writer is gone, read gives 0.
  const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  QProcess toFifo;
  toFifo.start(QStringLiteral(TOLVANE_BIN_DIR "/tolvane-cli"),
               {u"import"_s, u"-o"_s, QFile::decodeName(fifo), demo()});
  QByteArray received;
  bool finished = false;
  // Reads drain the pipe so that the writer never blocks on a full pipe buffer. When no data is
  // waiting, the loop waits up to 10 ms for the process to end. 3000 rounds bound the waiting at
  // about 30 s.
  for (int round = 0; round < 3000; ++round) {
    char chunk[65536];
    const ssize_t got = ::read(reader, chunk, sizeof chunk);
    if (got > 0) {
      received.append(chunk, got);
      continue;
    }
    // The loop breaks only when a read after the process ended finds nothing. Bytes written just
    // before the exit are still collected.
    if (finished) break;
    finished = toFifo.waitForFinished(10);
  }
  ::close(reader);
  EXPECT_EQ(toFifo.exitCode(), 0) << toFifo.readAllStandardError().constData();
  struct stat info {};
  ASSERT_EQ(::stat(fifo.constData(), &info), 0);
  // stat still reports a FIFO, so the target was written where it was rather than replaced by a
  // renamed regular file.
  EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced by a regular file";
  EXPECT_EQ(received, library);
}

// A candidate of the header scan far larger than any MIB file is skipped with a status text.
TEST_F(ImportCommand, AHugeCandidateIsSkippedWithAStatusText) {
  {
    QFile big(dir.filePath(u"big.mib"_s));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Worked size: 65 × 1024 × 1024 = 68157440 bytes, the number quoted in the skip message.
    ASSERT_TRUE(big.resize(65 * 1024 * 1024));  // sparse: takes no disk space
  }
  // HELPER-MIB sits in a file whose name does not name the module, in the same folder as big.mib.
  // Finding it therefore means scanning that folder's files, which meets big.mib too.
  write(u"found.my"_s,
        "HELPER-MIB DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM SNMPv2-SMI;\n"
        "helper OBJECT IDENTIFIER ::= { enterprises 68 }\nEND\n");
  const QString main = write(u"MAIN-MIB.mib"_s,
                             "MAIN-MIB DEFINITIONS ::= BEGIN\nIMPORTS helper FROM HELPER-MIB;\n"
                             "m OBJECT IDENTIFIER ::= { helper 1 }\nEND\n");
  const Outcome run =
      cli({u"--std-dir"_s, QStringLiteral(TOLVANE_SOURCE_DIR "/stdmib"), u"--verbose"_s, main});
  // The oversized file is skipped and the run still succeeds.
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(
      run.out.contains(u"Skipped " + dir.filePath(u"big.mib"_s) + u" in the module search: 68157440 bytes"))
      << run.out;
  // With --verbose, the status texts, including each file loaded, appear on standard output.
  EXPECT_TRUE(run.out.contains(u"Load: " + dir.filePath(u"found.my"_s))) << run.out;
}

TEST_F(ImportCommand, MibDirsAreSearchedAfterTheTwoFoldersAndListedWhenAModuleIsMissing) {
  const auto node = [](const QByteArray &name, int number) -> QByteArray {
    const QByteArray n = QByteArray::number(number);
    return name + " DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM SNMPv2-SMI;\nn" + n +
           " OBJECT IDENTIFIER ::= { enterprises " + n + " }\nEND\n";
  };
  // MAIN-MIB sits in a folder of its own, so none of the imported modules lie beside it.
  QDir(dir.path()).mkpath(u"main"_s);
  const QString main = write(u"main/MAIN-MIB.mib"_s,
                             "MAIN-MIB DEFINITIONS ::= BEGIN\n"
                             "IMPORTS n1 FROM A-MIB n2 FROM B-MIB n3 FROM NS-MIB;\nEND\n");
  for (const char *folder : {"one", "two", "netsnmp"}) QDir(dir.path()).mkpath(QString::fromLatin1(folder));
  write(u"one/A-MIB.mib"_s, node("A-MIB", 1));
  // Each broken file sits in a folder that comes later in the search than the good copy of the
  // same module. Loading it would fail the run, so success shows that the earlier folder won: one
  // before two, and two before the MIBDIRS folder.
  write(u"one/SNMPv2-SMI.mib"_s, "broken {");  // the standard folder comes first
  write(u"two/A-MIB.mib"_s, "broken {");
  write(u"two/B-MIB.mib"_s, node("B-MIB", 2));
  write(u"netsnmp/NS-MIB.mib"_s, node("NS-MIB", 3));
  write(u"netsnmp/B-MIB.mib"_s, "broken {");
  const QString stdDir = QStringLiteral(TOLVANE_SOURCE_DIR "/stdmib");
  // "two/" is given with a trailing slash, "one" without. The list of searched folders below shows
  // each with exactly one slash.
  const QStringList args{u"--std-dir"_s,         stdDir,         u"--mib-dir"_s,
                         dir.filePath(u"one"_s), u"--mib-dir"_s, dir.filePath(u"two/"_s),
                         u"--verbose"_s};

  // MIBDIRS names the last folder searched. It is set only for the child processes started while
  // this object lives.
  const ScopedEnvironment mibdirs("MIBDIRS", QFile::encodeName(dir.filePath(u"netsnmp"_s)));
  const Outcome found = cli(args + QStringList{main});
  EXPECT_EQ(found.exitCode, 0) << found.err;
  // Each module is loaded from the first folder in the search order that holds it.
  for (const char *loaded : {"one/A-MIB.mib", "two/B-MIB.mib", "netsnmp/NS-MIB.mib"})
    EXPECT_TRUE(found.out.contains(u"Load: " + dir.filePath(QString::fromLatin1(loaded)) + u'\n'))
        << found.out;

  const QString needsMore =
      write(u"main/MORE-MIB.mib"_s, "MORE-MIB DEFINITIONS ::= BEGIN\nIMPORTS x FROM NOPE-MIB;\nEND\n");
  const Outcome missing = cli(args + QStringList{needsMore});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.contains(needsMore + u":2:24: error: Missing import module: NOPE-MIB\n"))
      << missing.err;
  // Search order: the input file's folder, the --std-dir folder, each --mib-dir in the order
  // given, then the MIBDIRS folders.
  const QString searched = QStringList{dir.filePath(u"main/"_s), stdDir + u'/', dir.filePath(u"one/"_s),
                                       dir.filePath(u"two/"_s), dir.filePath(u"netsnmp/"_s)}
                               .join(u", "_s);
  EXPECT_TRUE(missing.err.contains(needsMore + u": note: folders searched for NOPE-MIB: " + searched + u'\n'))
      << missing.err;
}

// A file that cannot be read ends the run as an import error does: what was imported before it
// is written, and the exit status says that the run did not complete.
TEST_F(ImportCommand, AFileThatCannotBeReadEndsTheRunAndWritesWhatWasImported) {
  const QString out = dir.filePath(u"out.vqlib"_s);
  // DEMO-MIB, then a missing file, then DEMO-MIB again. The run stops at the missing file.
  const Outcome run = cli({u"-o"_s, out, demo(), dir.filePath(u"missing.mib"_s), demo()});
  // Status 2, as for any unreadable file, even though a library is written.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.contains(u"missing.mib"_s)) << run.err;
  QFile written(out);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the entries of DEMO-MIB are lost";
  EXPECT_TRUE(written.readAll().contains("DEMO-MIB|demo system|demo cpu load percent"));
}

// A name that is not valid UTF-8 cannot be taken as text and turned back into the same bytes:
// the run is refused, and no file of another name (the bytes read as U+FFFD) is written or read.
TEST_F(ImportCommand, ArgumentsThatAreNotUtf8AreRefusedAndNoOtherFileIsTouched) {
  const QString demoFile = demo();
  // Raw bytes of the folder name. The file names built from it below are never passed through
  // QString.
  const QByteArray folder = QFile::encodeName(dir.path()) + '/';
  // What a lossy reading of the name gives: a file that must stay as it is.
  const QString lookalike = write(u"x\uFFFD.vqlib"_s, "keep me");
  // A lone 0xE9 byte is not valid UTF-8.
  const QByteArray rawOutput = folder + "x\xE9.vqlib";
  const QByteArray rawInput = folder + "caf\xE9.mib";
  // The shell's printf makes the byte from its octal escape.
  const QByteArray escapedOutput = folder + "x\\351.vqlib";
  const QByteArray escapedInput = folder + "caf\\351.mib";
  {
    QFile fixture(demoFile);
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray bytes = fixture.readAll();
    // Created with open() on the raw bytes, so the name reaches the file system undecoded.
    const int fd = ::open(rawInput.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
  }
  struct Case {
    const char *what;
    QByteArray output, input;
  } cases[] = {
      {"output", escapedOutput, QFile::encodeName(demoFile)},
      {"input", folder + "out.vqlib", escapedInput},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The raw bytes reach the program through the shell; QProcess would pass them as text.
    QProcess process;
    // "$0" is the tolvane-cli binary, "$1" the output and "$2" the input. printf turns each "\351"
    // into the raw byte before exec.
    process.start(u"/bin/sh"_s,
                  {u"-c"_s, u"exec \"$0\" import -o \"$(printf \"$1\")\" \"$(printf \"$2\")\""_s,
                   QStringLiteral(TOLVANE_BIN_DIR "/tolvane-cli"), QString::fromLatin1(c.output),
                   QString::fromLatin1(c.input)});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardError().contains("is not valid UTF-8"));
    // The raw output name must not exist. Either it was refused, or the input case stopped before
    // any output.
    EXPECT_EQ(::access(rawOutput.constData(), F_OK), -1) << "the named file was written from a decoded name";
    // In the input case the valid output name must not be written either.
    EXPECT_FALSE(QFile::exists(dir.filePath(u"out.vqlib"_s)));
    QFile kept(lookalike);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep me");
  }
}

// The standard output named as a file gets the library alone; the reports go to the error
// stream, as for "-o -".
TEST_F(ImportCommand, TheStandardOutputByAnyNameGetsTheLibraryAlone) {
  const QString file = dir.filePath(u"out.vqlib"_s);
  ASSERT_EQ(cli({u"-o"_s, file, demo()}).exitCode, 0);
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray library = written.readAll();
  // Three names that refer to the process's own standard output on Linux. Each must be treated as
  // "-o -" is.
  for (const QString &name : {u"/dev/stdout"_s, u"/dev/fd/1"_s, u"/proc/self/fd/1"_s}) {
    SCOPED_TRACE(name.toStdString());
    QProcess toStdout;
    toStdout.start(QStringLiteral(TOLVANE_BIN_DIR "/tolvane-cli"), {u"import"_s, u"-o"_s, name, demo()});
    ASSERT_TRUE(toStdout.waitForFinished(30000));
    EXPECT_EQ(toStdout.exitCode(), 0);
    EXPECT_EQ(toStdout.readAllStandardOutput(), library) << "reports go to the error stream";
    EXPECT_TRUE(toStdout.readAllStandardError().contains("Sucessfully imported OIDs: 6 of 6"));
  }
}

// A write beyond the file-size limit fails like any other write, with the system's reason,
// instead of the signal ending the process: the library file, the standard output of dump.
TEST_F(ImportCommand, WritesBeyondTheFileSizeLimitFailWithAMessage) {
  const QString library = dir.filePath(u"lib.vqlib"_s);
  ASSERT_EQ(cli({u"-o"_s, library, demo()}).exitCode, 0);
  // The library is larger than the 4096-byte limit used below, so writing it must exceed that
  // limit.
  ASSERT_GT(QFileInfo(library).size(), 4096);
  // A cache of its own, cold: its writes meet the limit too, and must not end the run.
  const ScopedEnvironment cache("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(u"cache"_s)));
  struct Case {
    const char *what;
    QStringList args;
    QString stdoutFile;
    rlim_t limit;  // below what the command writes
    QString expected;
  } cases[] = {
      {"import -o",
       {u"import"_s, u"-o"_s, dir.filePath(u"big.vqlib"_s), demo()},
       QString(),
       4096,
       u"Cannot write file \""_s + dir.filePath(u"big.vqlib"_s) + u"\": File too large"_s},
      {"dump",
       {u"dump"_s, library},
       dir.filePath(u"dump.tsv"_s),
       512,
       u"tolvane-cli dump: cannot write the output: File too large"_s},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QProcess process;
    const rlim_t bytes = c.limit;
    // Runs in the child before exec. SIGXFSZ at its default action would end the process, so a
    // normal exit with status 2 shows that the program reports the failed write itself.
    process.setChildProcessModifier([bytes] {
      std::signal(SIGXFSZ, SIG_DFL);  // as a shell leaves it
      // Soft and hard limits are equal, so the child cannot raise its own limit.
      const struct rlimit limit = {bytes, bytes};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    // For dump, standard output is a file, so the size limit applies to it. import writes its
    // library to the -o file instead.
    if (!c.stdoutFile.isEmpty()) process.setStandardOutputFile(c.stdoutFile);
    process.start(QStringLiteral(TOLVANE_BIN_DIR "/tolvane-cli"), c.args);
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by a signal";
    // Status 2 for a failed write, and the message gives the system's reason for it.
    EXPECT_EQ(process.exitCode(), 2);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(err.contains(c.expected)) << err;
  }
}

// "--" ends the options: a file whose name starts with "-" can be named as it is.
TEST_F(ImportCommand, DoubleDashEndsTheOptionsOfEveryCommand) {
  const QString demoFile = demo();
  // "-x.mib" starts with '-', so it would be read as an option unless it follows "--".
  ASSERT_TRUE(QFile::copy(demoFile, dir.filePath(u"-x.mib"_s)));
  // The absolute path avoids the problem here; the test cases below name the files relatively.
  ASSERT_EQ(cli({u"-o"_s, dir.filePath(u"-x.vqlib"_s), demoFile}).exitCode, 0);
  struct Case {
    QStringList args;
    const char *output;
  } cases[] = {
      {{u"parse"_s, u"--"_s, u"-x.mib"_s}, "1 module"},
      {{u"import"_s, u"--verbose"_s, u"--"_s, u"-x.mib"_s}, "Sucessfully imported OIDs: 6 of 6"},
      {{u"dump"_s, u"--format"_s, u"json"_s, u"--"_s, u"-x.vqlib"_s}, "DEMO-MIB|demo system"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args.join(u' ').toStdString());
    QProcess process;
    // Relative names such as "-x.mib" resolve inside the temporary folder.
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(TOLVANE_BIN_DIR "/tolvane-cli"), c.args);
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    // Each command found the file after "--" and printed its usual result.
    EXPECT_TRUE(process.readAllStandardOutput().contains(c.output));
  }
}

}  // namespace
