// Adapters that run each DXF reader of the throughput benchmark on one file.
#include "DxfBenchReaders.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef KT_BENCH_HAVE_DIME
#include <dime/Input.h>
#include <dime/Model.h>
#include <dime/entities/Block.h>
#include <dime/sections/BlocksSection.h>
#include <dime/sections/EntitiesSection.h>
#endif

#ifdef KT_BENCH_HAVE_DXFLIB
#include <dl_creationadapter.h>
#include <dl_dxf.h>
#endif

#include "db/OdDbDatabase.h"
#include "db/OdError.h"

namespace {

std::runtime_error sysError(const std::string& what, const std::string& path) {
  return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// The ceiling: the bytes have to come into memory and every line end has to be found by
// any reader, so nothing line-based can be faster than this.
BenchJobOutput newlineTokenizer(BenchStopwatch& sw, const std::string& path) {
  sw.start();
  // Open, fstat, allocation and read all fall inside the timed span, so the row covers getting the
  // bytes into memory as well as scanning them.
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw sysError("cannot open", path);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    throw sysError("cannot stat", path);
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  // new char[] leaves the bytes uninitialised, so no time goes into zero-filling a buffer that
  // read() overwrites anyway.
  std::unique_ptr<char[]> buf(new char[size + 1]);
  std::size_t got = 0;
  // read() may deliver less than asked for, so the loop goes on at the offset reached. An
  // interrupted call is retried; end of file or another error leaves the loop, and the size check
  // below turns a shortfall into an exception.
  while (got < size) {
    const ssize_t r = ::read(fd, buf.get() + got, size - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  ::close(fd);
  if (got != size) throw sysError("short read from", path);
  // A second stopwatch runs inside the span of sw, so the load time in the note is simply the
  // total minus the scan.
  BenchStopwatch scan;
  scan.start();
  long long lines = 0;
  const char* p = buf.get();
  const char* const end = p + size;
  // Each hit moves p one past the newline. For "a\nb\n" the hits are at offsets 1 and 3, then p
  // equals end, the length is 0 and memchr returns null, with lines at 2. A last line without a
  // newline is not counted.
  while ((p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr) {
    ++lines;
    ++p;
  }
  scan.stop();
  sw.stop();
  BenchJobOutput out;
  out.items = lines;
  char note[160];
  std::snprintf(note, sizeof note, "load %.3f s + memchr scan %.3f s", sw.seconds() -
                scan.seconds(), scan.seconds());
  out.note = note;
  return out;
}

#ifdef KT_BENCH_HAVE_DIME
BenchJobOutput dimeReader(BenchStopwatch& sw, const std::string& path) {
  sw.start();
  dimeInput in;
  if (!in.setFile(path.c_str())) throw sysError("dimeInput cannot open", path);
  dimeModel model;
  const bool ok = model.read(&in);
  // The clock stops before the entities are counted and before the model is destroyed, so neither
  // is part of the figure.
  sw.stop();
  if (!ok) {
    throw std::runtime_error("dimeModel::read failed near line " +
                             std::to_string(in.getFilePosition()));
  }
  BenchJobOutput out;
  // The sections below add to this count, so it has to start at 0; countText() prints a negative
  // count as "-".
  out.items = 0;
  // findSection() gives null for a section the drawing does not have, which then adds nothing. The
  // cast relies on the section name to imply the class.
  if (auto* es = static_cast<dimeEntitiesSection*>(model.findSection("ENTITIES"))) {
    out.items += es->getNumEntities();
  }
  if (auto* bs = static_cast<dimeBlocksSection*>(model.findSection("BLOCKS"))) {
    // Entities of a block definition count once, however many inserts refer to the block.
    for (int i = 0; i < bs->getNumBlocks(); ++i) out.items += bs->getBlock(i)->getNumEntities();
  }
  return out;
}
#endif

#ifdef KT_BENCH_HAVE_DXFLIB
// Counts what dxflib hands over, as a check that it saw the entities; dxflib builds each
// record's data whether or not the handler keeps it.
class DxflibCounter : public DL_CreationAdapter {
 public:
  long long entities = 0;
  void addLine(const DL_LineData&) override { ++entities; }
  void addArc(const DL_ArcData&) override { ++entities; }
  void addCircle(const DL_CircleData&) override { ++entities; }
  // Vertices come through a separate callback that is not overridden here, so a polyline counts as
  // one entity whatever its length.
  void addPolyline(const DL_PolylineData&) override { ++entities; }
  void addInsert(const DL_InsertData&) override { ++entities; }
  void addText(const DL_TextData&) override { ++entities; }
  void addMText(const DL_MTextData&) override { ++entities; }
  // Attributes count on their own: an insert with two attributes adds 3.
  void addAttribute(const DL_AttributeData&) override { ++entities; }
};

BenchJobOutput dxflibReader(BenchStopwatch& sw, const std::string& path) {
  DxflibCounter counter;
  DL_Dxf dxf;
  sw.start();
  const bool ok = dxf.in(path, &counter);
  sw.stop();
  if (!ok) throw std::runtime_error("DL_Dxf::in cannot open " + path);
  BenchJobOutput out;
  out.items = counter.entities;
  return out;
}
#endif

// Turns the library's error into a std::runtime_error whose text holds both the numeric code and
// the description. Being noreturn, it ends the catch blocks of oursRead() and oursWrite().
[[noreturn]] void rethrowOdError(const OdError& e) {
  throw std::runtime_error("OdError " + std::to_string(static_cast<int>(e.code())) + ": " +
                           e.description().utf8());
}

BenchJobOutput oursRead(BenchStopwatch& sw, const std::string& path) {
  try {
    sw.start();
    // db lives until the end of the try block, after sw.stop(), so tearing down the database is
    // not timed.
    OdDbDatabasePtr db = OdDbDatabase::readDxfFile(OdString(path));
    sw.stop();
  } catch (const OdError& e) {
    rethrowOdError(e);
  }
  return {};
}

BenchJobOutput oursWrite(BenchStopwatch& sw, const std::string& path,
                         const std::string& outPath) {
  try {
    // Reading comes before sw.start(), so the seconds cover the write alone.
    OdDbDatabasePtr db = OdDbDatabase::readDxfFile(OdString(path));
    sw.start();
    db->writeDxfFile(OdString(outPath));
    sw.stop();
  } catch (const OdError& e) {
    rethrowOdError(e);
  }
  struct stat st {};
  if (::stat(outPath.c_str(), &st) != 0) throw sysError("cannot stat", outPath);
  BenchJobOutput out;
  // With bytes set, mbPerSecond() divides the size of the written file, not of the input, by the
  // time.
  out.bytes = st.st_size;
  return out;
}

}  // namespace

std::vector<DxfBenchReader> dxfBenchReaders(const std::string& path,
                                            const std::string& writePath) {
  std::vector<DxfBenchReader> rows;
  // Fills in the descriptive fields only; each caller then adds a job, a command or the reason why
  // the row cannot run.
  auto row = [](const char* key, const char* label, bool comparison, bool ours) {
    DxfBenchReader r;
    r.key = key;
    r.label = label;
    r.comparison = comparison;
    r.ours = ours;
    return r;
  };

  DxfBenchReader r = row("tokenizer", "bare newline tokenizer", false, false);
  // The jobs run after this function has returned, so they capture the paths by value.
  r.job = [path](BenchStopwatch& sw) { return newlineTokenizer(sw, path); };
  rows.push_back(std::move(r));

  // r was moved from above; assigning a whole new row makes it usable again and carries nothing
  // over.
  r = row("libdime", "libdime (dimeModel::read)", true, false);
#ifdef KT_BENCH_HAVE_DIME
  r.job = [path](BenchStopwatch& sw) { return dimeReader(sw, path); };
#else
  r.unavailable = "not built: libdime was not found";
#endif
  rows.push_back(std::move(r));

  r = row("dxflib", "dxflib (DL_Dxf::in)", true, false);
#ifdef KT_BENCH_HAVE_DXFLIB
  r.job = [path](BenchStopwatch& sw) { return dxflibReader(sw, path); };
#else
  r.unavailable = "not built: dxflib was not found";
#endif
  rows.push_back(std::move(r));

  // Debian's ezdxf lives in the system interpreter; another python3 may come first on PATH.
  r = row("ezdxf", "ezdxf (readfile, whole process)", true, false);
  // The path travels as an argument of its own and not inside the Python source, so quotes or
  // spaces in it need no escaping.
  r.command = {"/usr/bin/python3", "-c", "import ezdxf,sys; ezdxf.readfile(sys.argv[1])",
               path};
  // Only the interpreter is checked here. A missing ezdxf module shows up when the command is run.
  if (::access("/usr/bin/python3", X_OK) != 0) r.unavailable = "no /usr/bin/python3";
  rows.push_back(std::move(r));

  // Both rows share the key "ours", so --skip ours drops the two together; the writes flag tells
  // them apart.
  DxfBenchReader read = row("ours", "ours: read", false, true);
  DxfBenchReader write = row("ours", "ours: write unchanged", false, true);
  write.writes = true;
  read.job = [path](BenchStopwatch& sw) { return oursRead(sw, path); };
  write.job = [path, writePath](BenchStopwatch& sw) { return oursWrite(sw, path, writePath); };
  rows.push_back(std::move(read));
  rows.push_back(std::move(write));
  return rows;
}
