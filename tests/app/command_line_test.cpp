/*
 * Tests the command-line front end by calling RunCommandLine in the same process with an argument
 * vector, the version string "9.9" and two temporary files in place of standard output and
 * standard error, then reading both back. The cases cover usage errors, out-of-range values that
 * are bounded and reported, output order and number formats, saving taps through links, pipes and
 * sockets, reading taps files in several formats, response tables, label matching, and help and
 * version text. Tests that touch the file system make their own folder or file under /tmp and
 * remove it at the end. Tests that read from a FIFO start a writer thread, because opening a FIFO
 * blocks until both ends are open.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tapsmith {
namespace {

// What one run leaves: its exit status and everything it wrote to each of the two streams.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Rewinds first, because RunCommandLine leaves the position at the end of what it wrote. Then
// reads 4096-byte blocks until fread returns 0. The file is closed here, which also deletes a
// tmpfile, so each file can be drained only once.
std::string Drain(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char block[4096];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  std::fclose(file);
  return text;
}

// The vector holds no program name: its first word is the command (for example "design"), and argc
// is its size. The status is taken before either stream is drained.
Outcome Tapsmith(std::vector<const char*> arguments) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status = RunCommandLine(static_cast<int>(arguments.size()), arguments.data(), "9.9", out, err);
  return {status, Drain(out), Drain(err)};
}

// Binary mode, so the exact bytes, line ends included, can be compared. A file that cannot be
// opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Every usage error must exit with kExitUsageError, write nothing to out, and put exactly one line
// on err. Each message is matched as a substring, so a case may give only the start of a longer
// message.
TEST(CommandLine, UsageErrorsExitTwoWithOneLine) {
  struct Case {
    std::vector<const char*> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{"design", "--bogus"}, "unknown option \"--bogus\" for design; expected one of --import, --shape,"},
      {{"parse-taps", "--shape", "x"}, "unknown option \"--shape\" for parse-taps; expected one of --source-format,"},
      {{"design", "--taps"}, "--taps: missing value"},
      {{"design", "--taps", "-3"},
       "--taps: expected a number of taps from 0 to 4294967295 (bounded to 2 to 10001), got \"-3\""},
      {{"design", "--taps", "4294967296"},
       "--taps: expected a number of taps from 0 to 4294967295 (bounded to 2 to 10001)"},
      {{"design", "--decimation", "1.5"}, "--decimation: expected a decimation factor from 0 to 4294967295"},
      {{"design", "--fs", "8k"}, "--fs: expected a sampling rate in Hz, got \"8k\""},
      {{"design", "--upper", "nan"}, "--upper: expected"},
      {{"design", "--lower", "+-300"}, "--lower: expected a frequency in Hz, got \"+-300\""},
      {{"design", "--window", "Kaiser"}, "--window: expected a window function: \"Rectangular\""},
      {{"design", "--shape", "pass"}, "--shape: expected a filter shape"},
      {{"design", "--data-format", "16 bit"}, "--data-format: expected a data format"},
      {{"design", "--response", "magnitude"}, "--response: expected module, phase, aliasing or time"},
      {{"design", "--points", "0"}, "--points: expected a number of points"},
      {{"design", "--from", "-1e308", "--to", "1e308"},
       "--to: expected a frequency less than 1.7e308 Hz from --from, got \"1e+308\""},
      {{"design", "--save-taps", "x.dat"}, "--save-taps: missing value"},
      {{"design", "--separator", ";"}, "need --load-taps"},
      {{"design", "--array", "h"}, "need --load-taps"},
      {{"parse-taps", "--array", "h", "--source-format", "text", "a"}, "--array needs --source-format auto"},
      {{"parse-taps", "--source-format", "auto", "--separator", "tab", "a"}, "belong to --source-format text"},
      {{"design", "--import", "-", "--load-taps", "-"}, "cannot both read standard input"},
      {{"parse-taps"}, "missing FILE"},
      {{"parse-taps", "a", "b"}, "expected one FILE"},
      {{"parse-taps", "--available", "third", "a"}, "--available: expected all, half or half+1"},
      {{"export"}, "unknown command \"export\""},
  };
  // Counting newlines in err checks the one-line rule. The empty out shows that no output ran
  // before the error was found.
  for (const Case& c : cases) {
    const Outcome run = Tapsmith(c.arguments);
    EXPECT_EQ(run.status, kExitUsageError) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(run.out.empty()) << c.message;
  }
}

// A value outside its range still lets the run succeed, but err names the value given and the
// value used. The 1000.1 Hz case shows the rate as it is held in single precision:
// 1000.0999755859375.
TEST(CommandLine, BoundedAndClampedValuesAreReported) {
  struct Case {
    std::vector<const char*> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{"design", "--lower", "4000"}, "lower cut-off 4000 Hz became 3999 Hz"},
      {{"design", "--fs", "2"}, "sampling rate 2 Hz became 4 Hz"},
      {{"design", "--taps", "1"}, "FIR size 1 taps became 3 taps"},
      {{"design", "--gain", "20000"}, "amplitude 20000 became 9999"},
      {{"design", "--gain-db", "100"}, "gain 100 dB became 80 dB"},
      {{"design", "--decimation", "1000"}, "decimation 1000 became 256"},
      {{"design", "--fs", "1000.1"}, "sampling rate 1000.1 Hz became 1000.0999755859375 Hz"},
      {{"design", "--ramp", "-12"}, "ramp -12 dB/oct became -10 dB/oct"},
  };
  for (const Case& c : cases) {
    const Outcome run = Tapsmith(c.arguments);
    EXPECT_EQ(run.status, kExitSuccess) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.message << " / " << run.err;
  }
  // Values inside their ranges are reported with nothing at all: err must be empty, not just free
  // of "became".
  EXPECT_EQ(Tapsmith({"design", "--upper", "3500", "--gain-db", "80"}).err, "");
}

// --exponential sits between two --print-taps, so only the second table uses exponents: it changes
// outputs after it, not before. Each row is index, value and integer; in 16-bit format 0.5 is held
// as 16383.
TEST(CommandLine, OutputsRunInOrderWithTheNumberFormatOfTheirPlace) {
  const Outcome run = Tapsmith({"design", "--shape", "None", "--taps", "3", "--gain", "0.5", "--data-format",
                            "16-bit integer", "--print-taps", "--exponential", "--print-taps"});
  ASSERT_EQ(run.status, kExitSuccess) << run.err;
  EXPECT_EQ(run.out,
            "0\t0.00000000\t0\n1\t0.50000000\t16383\n2\t0.00000000\t0\n"
            "0\t0.000000e+000\t0\n1\t5.000000e-001\t16383\n2\t0.000000e+000\t0\n");
}

// Each --save-taps takes a FILE and an INDEX and uses the options in force where it appears. Here
// index 7 writes 16 fraction digits, index 8 writes the integers (0.5 in 8-bit as 63), and 7 after
// --exponential writes exponents.
TEST(CommandLine, SavedTapsFollowTheOptionsInForce) {
  char folder[] = "/tmp/tapsmith-cli-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string fixed = std::string(folder) + "/fixed.txt";
  const std::string exponential = std::string(folder) + "/exponential.txt";
  const std::string integers = std::string(folder) + "/integers.txt";
  const Outcome run = Tapsmith({"design", "--shape", "None", "--taps", "3", "--gain", "0.5", "--data-format",
                            "8-bit integer", "--save-taps", fixed.c_str(), "7", "--save-taps", integers.c_str(), "8",
                            "--exponential", "--save-taps", exponential.c_str(), "7"});
  ASSERT_EQ(run.status, kExitSuccess) << run.err;
  EXPECT_EQ(ReadFile(fixed), " 0.0000000000000000\n 0.5000000000000000\n 0.0000000000000000\n");
  EXPECT_EQ(ReadFile(integers), "0\n63\n0\n");
  EXPECT_EQ(ReadFile(exponential), " 0.0000000000000000e+000\n 5.0000000000000000e-001\n 0.0000000000000000e+000\n");
  // Removes the whole scratch folder through the shell, since it holds several files.
  std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}

// An output that already exists is written as the user would expect of a
// shell redirection: through a symbolic link into the file it names, into a
// pipe or device as a stream, and with the old file's permissions.
TEST(CommandLine, SavedTapsKeepLinksPipesAndPermissions) {
  char folder[] = "/tmp/tapsmith-cli-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string base = folder;
  // With a gain of 2 the centre tap exceeds full scale, so index 4 writes it as 0x7FFF.
  const std::string expected = "0x0000\n0x7FFF\n0x0000\n";  // the centre tap, saturated
  const std::vector<const char*> design = {"design", "--shape", "None", "--taps", "3", "--gain", "2"};

  const std::string target = base + "/target.dat";
  const std::string link = base + "/link.dat";
  std::ofstream(target) << "old";
  // The link target is relative, so it resolves to target.dat inside the same folder.
  ASSERT_EQ(symlink("target.dat", link.c_str()), 0);
  std::vector<const char*> arguments = design;
  for (const char* word : {"--save-taps", link.c_str(), "4"}) arguments.push_back(word);
  ASSERT_EQ(Tapsmith(arguments).status, kExitSuccess);
  struct stat info;
  // lstat looks at the link itself. It must still be a link after saving, with the new text in the
  // file it names.
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(ReadFile(target), expected);

  // An existing file set to 0640 must keep that mode after being saved over.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  arguments = design;
  for (const char* word : {"--save-taps", target.c_str(), "4"}) arguments.push_back(word);
  ASSERT_EQ(Tapsmith(arguments).status, kExitSuccess);
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  const std::string fifo = base + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reader opens first, and without blocking, so that the tool's open for writing finds a
  // reader and succeeds. The whole export must then arrive in a single read.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  arguments = design;
  for (const char* word : {"--save-taps", fifo.c_str(), "4"}) arguments.push_back(word);
  EXPECT_EQ(Tapsmith(arguments).status, kExitSuccess);
  // Zero-filled, so the received bytes form a terminated string as long as they stay under 64.
  char received[64] = {};
  EXPECT_EQ(read(reader, received, sizeof received), static_cast<ssize_t>(expected.size()));
  EXPECT_EQ(std::string(received), expected);
  close(reader);
  ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));

  // A socket is neither a file to replace nor a stream to write.
  const std::string socketPath = base + "/socket";
  // Binding creates the socket's node in the folder. Saving to it must fail with kExitFileError
  // and leave the node as a socket.
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // snprintf cuts the path to fit sun_path and always terminates it.
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  arguments = design;
  for (const char* word : {"--save-taps", socketPath.c_str(), "4"}) arguments.push_back(word);
  EXPECT_EQ(Tapsmith(arguments).status, kExitFileError);
  ASSERT_EQ(lstat(socketPath.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  close(listener);

  std::system(("rm -rf '" + base + "'").c_str());
}

// Tab-separated values with a comma as the decimal point. half+1 mirrors the three values about
// the last one into five: 0.5, -0.25, 0.125, -0.25, 0.5. In floating point the third column
// repeats the value.
TEST(CommandLine, ParseTapsShowsTheLoadTable) {
  char path[] = "/tmp/tapsmith-taps-XXXXXX";
  const int descriptor = mkstemp(path);
  ASSERT_GE(descriptor, 0);
  const std::string text = "0,5\t-0,25\t0,125";
  ASSERT_EQ(write(descriptor, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(descriptor);
  const Outcome run = Tapsmith({"parse-taps", "--separator", "tab", "--decimal-point", ",", "--available", "half+1", path});
  EXPECT_EQ(run.status, kExitSuccess) << run.err;
  EXPECT_EQ(run.out,
            "suggested: Floating point\n"
            "0\t0.50000000\t0.50000000\n1\t-0.25000000\t-0.25000000\n2\t0.12500000\t0.12500000\n"
            "3\t-0.25000000\t-0.25000000\n4\t0.50000000\t0.50000000\n");
  // Same file with a 4-bit integer format given. The suggestion here is 2-bit integer, and the
  // third column of each value is 0.
  const Outcome integers = Tapsmith({"parse-taps", "--separator", "tab", "--data-format", "4-bit integer", path});
  EXPECT_EQ(integers.out,
            "suggested: 2-bit integer\n"
            "0\t0.06250000\t0\n1\t-0.03125000\t0\n2\t0.01562500\t0\n");
  unlink(path);
}

// A shell's process substitution names a pipe: it is read to its end.
TEST(CommandLine, TapsAreReadFromAPipe) {
  char folder[] = "/tmp/tapsmith-cli-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string fifo = std::string(folder) + "/taps";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // open for writing blocks until parse-taps opens the FIFO for reading. The thread is joined only
  // after the run has read to the end of the stream.
  std::thread writer([&] {
    const int descriptor = open(fifo.c_str(), O_WRONLY);
    if (descriptor < 0) return;
    const std::string text = "1;-2";
    EXPECT_EQ(write(descriptor, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(descriptor);
  });
  const Outcome run = Tapsmith({"parse-taps", fifo.c_str()});
  writer.join();
  EXPECT_EQ(run.status, kExitSuccess) << run.err;
  // "1;-2" is read as integers with a 3-bit suggestion; the values column shows them as 1/4 and
  // -2/4.
  EXPECT_EQ(run.out, "suggested: 3-bit integer\n0\t0.25000000\t1\n1\t-0.50000000\t-2\n");
  std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}

// Four points starting at 0 Hz in steps of 1000 Hz. A phase of -45 degrees at 1000 Hz from -360
// f/fs gives an fs of 8000 Hz.
TEST(CommandLine, ResponseRows) {
  // A single centre tap of 0.5 one sample late: a flat module of 0.5 and a
  // phase of -360 f/fs degrees.
  const Outcome module = Tapsmith({"design", "--shape", "None", "--taps", "3", "--gain", "0.5", "--points", "4",
                                   "--response", "module", "--response", "phase"});
  ASSERT_EQ(module.status, kExitSuccess) << module.err;
  EXPECT_EQ(module.out,
            "0\t0.5\n1000\t0.5\n2000\t0.5\n3000\t0.5\n"
            "0\t0\n1000\t-45\n2000\t-90\n3000\t-135\n");

  // The module of the taps as the data format holds them, over a given range.
  const Outcome quantised = Tapsmith({"design", "--shape", "None", "--taps", "3", "--gain", "0.5", "--data-format",
                                      "16-bit integer", "--response", "module", "--points", "2", "--from", "100",
                                      "--to", "300"});
  // 0.5 holds as 16383/32768.
  EXPECT_EQ(quantised.out, "100\t0.499969482\n200\t0.499969482\n");

  // Decimation 2: band 0 and band 1 over 0 to fs/4, and their sum (band 1);
  // -6.0206 dB as the nearest single-precision value, as the curves hold it.
  const Outcome aliasing = Tapsmith({"design", "--shape", "None", "--taps", "3", "--gain", "0.5", "--decimation",
                                     "2", "--points", "2", "--response", "aliasing"});
  // Each row is frequency, band 0, band 1 and their sum, all equal here at 20·log10(0.5).
  EXPECT_EQ(aliasing.out, "0\t-6.02059984\t-6.02059984\t-6.02059984\n1000\t-6.02059984\t-6.02059984\t-6.02059984\n");
  const Outcome linear = Tapsmith({"design", "--shape", "None", "--taps", "3", "--gain", "0.5", "--points", "1",
                                   "--linear", "--response", "aliasing"});
  // --linear gives the same rows as amplitudes instead of dB.
  EXPECT_EQ(linear.out, "0\t0.5\t0.5\t0.5\n");

  // The time-domain curve: taps numbered from 0 for "None", centred for low-pass.
  const Outcome time = Tapsmith({"design", "--shape", "None", "--taps", "4", "--gain", "0.5", "--response", "time"});
  // Four taps numbered 0 to 3, with the 0.5 tap at index 2.
  EXPECT_EQ(time.out, "0\t0\n1\t0\n2\t0.5\n3\t0\n");
  const Outcome centred = Tapsmith({"design", "--taps", "3", "--response", "time"});
  // A three-tap low-pass is numbered from -1, centred on 0.
  EXPECT_EQ(centred.out.substr(0, 3), "-1\t");
}

// Returns an empty string when the file cannot be made or the whole text was not written.
std::string TemporaryFile(const std::string& text) {
  char path[] = "/tmp/tapsmith-taps-XXXXXX";
  const int descriptor = mkstemp(path);
  if (descriptor < 0) return {};
  const ssize_t written = write(descriptor, text.data(), text.size());
  close(descriptor);
  return written == static_cast<ssize_t>(text.size()) ? path : "";
}

// Finds the line that begins with `start` right after a newline. When there is none, it returns
// the first line. Traced: in "suggested: …\n0\t0.00018311\t3\n" the search for "\n0\t" lands on
// the second line.
std::string Line(const std::string& text, const std::string& start) {
  const std::size_t at = text.find("\n" + start);
  if (at == std::string::npos) return text.substr(0, text.find('\n'));
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

TEST(CommandLine, LabelsMatchInAnyCaseAndSpacingAndByTheirPlainForms) {
  struct Case {
    const char* option;
    const char* given;
    const char* field;  // the --print-spec line it must give
  };
  // Labels match regardless of case and of hyphen or space. The α in Blackman's label may be given
  // as its UTF-8 bytes or as a plain "a", and "Hanning" or "bartlett" also reach their labels.
  const Case cases[] = {
      {"--shape", "lowpass", "Filter shape=Low-pass"},
      {"--shape", "band-pass", "Filter shape=Band-pass"},
      {"--shape", "BAND PASS", "Filter shape=Band-pass"},
      {"--shape", "cic-like for decimation", "Filter shape=CIC-like for decimation"},
      {"--window", "blackman", "Window function=Blackman (\xCE\xB1=0.16)"},
      {"--window", "Blackman (a=0.16)", "Window function=Blackman (\xCE\xB1=0.16)"},
      {"--window", "Blackman (\xCE\xB1=0.16)", "Window function=Blackman (\xCE\xB1=0.16)"},
      {"--window", "blackman-harris", "Window function=Blackman-Harris"},
      {"--window", "hann", "Window function=Hann (Hanning)"},
      {"--window", "Hanning", "Window function=Hann (Hanning)"},
      {"--window", "bartlett", "Window function=Triangular (Bartlett)"},
      {"--data-format", "16 bit integer", "Data format=16-bit integer"},
      {"--data-format", "floating-point", "Data format=Floating point"},
  };
  for (const Case& c : cases) {
    const Outcome run = Tapsmith({"design", c.option, c.given, "--print-spec"});
    EXPECT_EQ(run.status, kExitSuccess) << c.given << ": " << run.err;
    // The trailing newline makes the match cover a whole --print-spec line, not just its start.
    EXPECT_NE(run.out.find(std::string(c.field) + "\n"), std::string::npos) << c.given << ": " << run.out;
  }
  const std::string taps = TemporaryFile("1\t2\n");
  const Outcome choices = Tapsmith({"parse-taps", "--separator", "TAB", "--available", "Half+1", taps.c_str()});
  EXPECT_EQ(choices.status, kExitSuccess) << choices.err;
  // TAB and Half+1 match in any case: two values mirrored into three, plus the suggestion line,
  // make four lines.
  EXPECT_EQ(std::count(choices.out.begin(), choices.out.end(), '\n'), 4);  // suggestion and 3 taps
  unlink(taps.c_str());
}

TEST(CommandLine, EachCommandHasItsHelp) {
  // --help after other settings still prints help and exits with success. The parse-taps help
  // shows --array but not the design-only --save-taps.
  const Outcome design = Tapsmith({"design", "--taps", "5", "--help"});
  EXPECT_EQ(design.status, kExitSuccess);
  EXPECT_EQ(design.out.rfind("usage: tapsmith design [SETTINGS] [OUTPUTS]\n", 0), 0u) << design.out;
  EXPECT_NE(design.out.find("--save-taps FILE INDEX"), std::string::npos);
  const Outcome parse = Tapsmith({"parse-taps", "-h"});
  EXPECT_EQ(parse.status, kExitSuccess);
  EXPECT_EQ(parse.out.rfind("usage: tapsmith parse-taps", 0), 0u) << parse.out;
  EXPECT_NE(parse.out.find("--array NAME"), std::string::npos);
  EXPECT_EQ(parse.out.find("--save-taps"), std::string::npos);
}

TEST(CommandLine, DashWritesToStandardOutput) {
  // Precondition: no file named "-" in the working directory. Otherwise the check at the end could
  // not tell whether one was written.
  ASSERT_NE(access("-", F_OK), 0) << "a file named - is in the way";
  const Outcome taps = Tapsmith({"design", "--shape", "None", "--taps", "3", "--gain", "0.5", "--data-format",
                                 "8-bit integer", "--save-taps", "-", "8", "--print-spec"});
  ASSERT_EQ(taps.status, kExitSuccess) << taps.err;
  // The export, then the printed specification, in the order given.
  EXPECT_EQ(taps.out.substr(0, 19), "0\n63\n0\nFilter shape");
  const Outcome configuration = Tapsmith({"design", "--shape", "Hilbert", "--export", "-"});
  ASSERT_EQ(configuration.status, kExitSuccess) << configuration.err;
  EXPECT_EQ(configuration.out.rfind("[Main]", 0), 0u) << configuration.out;
  EXPECT_NE(configuration.out.find("Filter shape=Hilbert"), std::string::npos) << configuration.out;
  EXPECT_NE(access("-", F_OK), 0) << "a file named - was written";
}

// A design with no output options prints the same table as --print-taps.
TEST(CommandLine, DesignWithoutOutputsPrintsTheTaps) {
  const std::vector<const char*> design = {"design", "--shape", "None", "--taps", "3", "--gain", "0.5"};
  std::vector<const char*> printed = design;
  printed.push_back("--print-taps");
  const Outcome run = Tapsmith(design);
  EXPECT_EQ(run.status, kExitSuccess);
  EXPECT_EQ(run.out, "0\t0.00000000\t0.00000000\n1\t0.50000000\t0.50000000\n2\t0.00000000\t0.00000000\n");
  EXPECT_EQ(run.out, Tapsmith(printed).out);
  std::vector<const char*> exponential = design;
  exponential.push_back("--exponential");
  // Fifteen characters cover the first row's index, tab and exponent value.
  EXPECT_EQ(Tapsmith(exponential).out.substr(0, 15), "0\t0.000000e+000");
}

TEST(CommandLine, ASuggestedDataFormatReplacingAGivenOneIsReported) {
  // 16384 and -8192 do not fit 8 bits, so loading them replaces the given format with the
  // suggested 16-bit one and reports it on err.
  const std::string taps = TemporaryFile("16384;-8192\n");
  const Outcome replaced =
      Tapsmith({"design", "--data-format", "8-bit integer", "--load-taps", taps.c_str(), "--print-spec"});
  EXPECT_EQ(replaced.status, kExitSuccess) << replaced.err;
  EXPECT_NE(replaced.err.find("data format \"8-bit integer\" became \"16-bit integer\", the format the loaded taps "
                              "suggest"),
            std::string::npos)
      << replaced.err;
  EXPECT_NE(replaced.out.find("Data format=16-bit integer\n"), std::string::npos);
  // When the given format already matches the suggestion, nothing is reported.
  const Outcome kept = Tapsmith({"design", "--data-format", "16-bit integer", "--load-taps", taps.c_str()});
  EXPECT_EQ(kept.err.find("became"), std::string::npos) << kept.err;
  unlink(taps.c_str());
}

TEST(CommandLine, TapsAreReadInTheAutoFormatUnlessAnotherIsGiven) {
  // A comment with a digit inside the initialiser: the original C/C++ format
  // takes its 3 for the first tap, Auto skips it.
  const std::string header = TemporaryFile(
      "/* 2 filters */\nconst short h[] = { /* 3 */ 16384, -8192 };\nconst float g[] = { 0.5 };\n");
  const Outcome automatic = Tapsmith({"parse-taps", header.c_str()});
  EXPECT_EQ(automatic.status, kExitSuccess) << automatic.err;
  EXPECT_EQ(automatic.out, "suggested: 16-bit integer\n0\t0.50000000\t16384\n1\t-0.25000000\t-8192\n");
  EXPECT_NE(automatic.err.find(header + ":2: note: took the array \"h\" (line 2, 2 values), the largest of 2"),
            std::string::npos)
      << automatic.err;
  const Outcome original = Tapsmith({"parse-taps", "--source-format", "c", header.c_str()});
  // The C format reads the 3 inside the comment as the first tap: 3/16384 ≈ 0.00018311.
  EXPECT_EQ(Line(original.out, "0\t"), "0\t0.00018311\t3");  // 3 as a 15-bit integer
  EXPECT_EQ(original.err, "");
  const Outcome named = Tapsmith({"parse-taps", "--array", "g", header.c_str()});
  EXPECT_EQ(named.out, "suggested: Floating point\n0\t0.50000000\t0.50000000\n");

  const Outcome design = Tapsmith({"design", "--load-taps", header.c_str(), "--array", "g", "--print-spec"});
  EXPECT_EQ(design.status, kExitSuccess) << design.err;
  // One loaded value still gives a FIR size of 2, the smallest size allowed.
  EXPECT_NE(design.out.find("FIR size=2\n"), std::string::npos) << design.out;  // one value, at least 2 taps

  // A value that is not a number: nothing is printed or designed.
  const std::string broken = TemporaryFile("float h[] = {\n 0.5,\n FOO };\n");
  const Outcome failed = Tapsmith({"design", "--load-taps", broken.c_str(), "--print-spec"});
  EXPECT_EQ(failed.status, kExitFileError);
  EXPECT_EQ(failed.out, "");
  EXPECT_NE(failed.err.find(broken + ":3: error: \"FOO\" is not a number"), std::string::npos) << failed.err;
  EXPECT_EQ(Tapsmith({"parse-taps", broken.c_str()}).status, kExitFileError);
  unlink(header.c_str());
  unlink(broken.c_str());
}

// A configuration given as a pipe (a shell's process substitution) is read
// as a stream; a socket is refused with its reason.
TEST(CommandLine, ConfigurationIsImportedFromAStream) {
  // Produces a real configuration on standard output to feed back in through the FIFO.
  const Outcome exported = Tapsmith({"design", "--shape", "Hilbert", "--taps", "21", "--export", "-"});
  ASSERT_EQ(exported.status, kExitSuccess) << exported.err;
  char folder[] = "/tmp/tapsmith-cli-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string fifo = std::string(folder) + "/filter.flt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Writes the exported text once the import opens the FIFO, then closes it so the reader sees the
  // end.
  std::thread writer([&] {
    const int descriptor = open(fifo.c_str(), O_WRONLY);
    if (descriptor < 0) return;
    EXPECT_EQ(write(descriptor, exported.out.data(), exported.out.size()),
              static_cast<ssize_t>(exported.out.size()));
    close(descriptor);
  });
  const Outcome imported = Tapsmith({"design", "--import", fifo.c_str(), "--print-spec"});
  writer.join();
  EXPECT_EQ(imported.status, kExitSuccess) << imported.err;
  EXPECT_NE(imported.out.find("Filter shape=Hilbert\nWindow function"), std::string::npos) << imported.out;
  EXPECT_NE(imported.out.find("FIR size=21\n"), std::string::npos) << imported.out;

  const std::string socketPath = std::string(folder) + "/socket";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // A socket given to --import is refused with kExitFileError and its reason on err.
  const Outcome refused = Tapsmith({"design", "--import", socketPath.c_str()});
  EXPECT_EQ(refused.status, kExitFileError);
  EXPECT_NE(refused.err.find("a socket is not a configuration file"), std::string::npos) << refused.err;
  close(listener);
  std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}

TEST(CommandLine, HelpAndVersion) {
  EXPECT_EQ(Tapsmith({"--version"}).out, "tapsmith 9.9\n");
  const Outcome help = Tapsmith({"--help"});
  EXPECT_EQ(help.status, kExitSuccess);
  EXPECT_NE(help.out.find("tapsmith design [SETTINGS] [OUTPUTS]"), std::string::npos);

  // Text that cannot be written is a failure, also for help and version.
  for (const char* word : {"--help", "--version"}) {
    // Every write to /dev/full fails with "No space left on device", so help and version must
    // report that and exit with kExitFileError. Systems without the device skip the test.
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "no /dev/full";
    std::FILE* err = std::tmpfile();
    const char* arguments[] = {word};
    // argc is 1: the option word alone, with no command before it.
    EXPECT_EQ(RunCommandLine(1, arguments, "9.9", full, err), kExitFileError) << word;
    std::fclose(full);
    EXPECT_NE(Drain(err).find("No space left on device"), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace tapsmith
