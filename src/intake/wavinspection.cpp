// Walks a RIFF WAVE header to the "data" chunk and turns its fields into a duration or a rejection.
#include "wavinspection.h"

#include "dvdvideo.h"
#include "intake/texts.h"
#include "numbertexts.h"

#include <QFile>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QFileInfo>
#endif

// The order of the checks, each answered before the next costs anything:
//   1. not a regular file, or no such file (asked of the path, never by opening it) -> unreadable
//   2. 2^31 bytes or more (from the length, before a byte is read)                  -> too large
//   3. cannot be opened, or a read fails                                           -> unreadable
//   4. shorter than the 20-byte header record                                      -> corrupt
//   5. not "RIFF", not "WAVE", first chunk under 16 bytes                           -> not a WAVE file
//   6. shorter than header and format records together                             -> corrupt
//   7. format tag other than 1                                                     -> not PCM (status text)
//   8. a chunk header past the end, or a negative chunk size, before "data"        -> corrupt
//   9. average bytes per second <= 0, or a negative "data" size                    -> no duration
// So a file is called corrupt only once it has shown itself to be a PCM WAVE file, and the
// duration's divisor is judged where the division is made, after the walk.

namespace {

constexpr qint64 HeaderRecordBytes = 20;
constexpr qint64 FormatRecordBytes = 16;
constexpr qint64 ChunkHeaderBytes = 8;
// One read of this size takes the header, the format record and the usual small chunks before
// "data", so a canonical file costs a single read.
constexpr qint64 FirstReadBytes = 512;
// Reads grow while the walk keeps asking for the bytes that follow the buffer (a file of countless
// empty chunks), so millions of chunk headers cost a few dozen reads instead of one each.
constexpr qint64 MaxReadBytes = qint64(1) << 20;

// Positional reads, so the walk need not care whether bytes come from a file or from memory.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Up to len bytes at offset into buffer: the count read (0 at the end) or -1 when reading fails.
    virtual qint64 readAt(qint64 offset, char* buffer, qint64 len) = 0;
};

class DeviceSource final : public ByteSource
{
public:
    explicit DeviceSource(QIODevice& device) : m_device(device) {}
    qint64 readAt(qint64 offset, char* buffer, qint64 len) override
    {
        if (!m_device.seek(offset))
            return -1;
        return m_device.read(buffer, len);
    }

private:
    QIODevice& m_device;
};

// Gives the walk the bytes it asks for through one buffer, reading from the source only when the
// bytes are not already held.
class HeaderReader
{
public:
    enum class Result
    {
        Ok,
        End,
        Error,
    };

    HeaderReader(ByteSource& source, qint64 size) : m_source(source), m_size(size) {}

    // On Ok, *bytes points at the len bytes found at offset (valid until the next fetch).
    Result fetch(qint64 offset, qint64 len, const char** bytes)
    {
        if (offset < 0 || offset > m_size - len)
            return Result::End;
        const qint64 held = m_bufferOffset + m_bufferLength;
        if (offset >= m_bufferOffset && offset + len <= held) {
            *bytes = m_buffer.data() + (offset - m_bufferOffset);
            return Result::Ok;
        }
        // Continuing right where the buffer ends means a dense run of headers: read more at once.
        // After a jump over a chunk body the next header is usually alone, so a small read will do.
        if (m_bufferLength > 0 && offset >= m_bufferOffset && offset <= held)
            m_readBytes = std::min(m_readBytes * 2, MaxReadBytes);
        else
            m_readBytes = FirstReadBytes;
        const qint64 want = std::min(std::max(len, m_readBytes), m_size - offset);
        m_buffer.resize(static_cast<std::size_t>(want));
        qint64 got = 0;
        while (got < len) {
            const qint64 n = m_source.readAt(offset + got, m_buffer.data() + got, want - got);
            if (n < 0) {
                m_bufferLength = 0;
                return Result::Error;
            }
            if (n == 0)
                break;
            got += n;
        }
        m_bufferOffset = offset;
        m_bufferLength = got;
        if (got < len)
            return Result::End; // the file is shorter than its length said
        *bytes = m_buffer.data();
        return Result::Ok;
    }

private:
    ByteSource& m_source;
    qint64 m_size;
    std::vector<char> m_buffer;
    qint64 m_bufferOffset = 0;
    qint64 m_bufferLength = 0;
    qint64 m_readBytes = FirstReadBytes;
};

quint16 u16At(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

qint16 s16At(const char* p)
{
    return qFromLittleEndian<qint16>(p);
}

qint32 s32At(const char* p)
{
    return qFromLittleEndian<qint32>(p);
}

bool idIs(const char* p, const char (&id)[5])
{
    return std::memcmp(p, id, 4) == 0;
}

// The file's name as a report shows it, made only when a report is made: an accepted file, the
// usual case, never pays for the lower-cased copy of its path.
class ReportName
{
public:
    static ReportName ofPath(const QString& path) { return ReportName(path, true); }
    static ReportName given(const QString& name) { return ReportName(name, false); }
    QString text() const { return m_isPath ? GetFilename(m_value) : m_value; }

private:
    ReportName(const QString& value, bool isPath) : m_value(value), m_isPath(isPath) {}
    const QString& m_value;
    bool m_isPath;
};

WavInfo rejected(WavInfo info, WavReport::Kind kind, const ReportName& name, const QString& text)
{
    info.duration.reset();
    info.bits.clear();
    info.rate.clear();
    info.report = WavReport{kind, name.text() + text};
    return info;
}

WavInfo messageBox(WavInfo info, const ReportName& name, const QString& text)
{
    return rejected(std::move(info), WavReport::Kind::MessageBox, name, text);
}

WavInfo rejectedFetch(WavInfo info, HeaderReader::Result result, const ReportName& name)
{
    return messageBox(std::move(info), name,
                      result == HeaderReader::Result::Error ? IntakeTexts::Unreadable : IntakeTexts::Corrupt);
}

WavInfo walkWav(ByteSource& source, qint64 size, const ReportName& name)
{
    WavInfo info;
    info.header.fileSize = size;
    if (size < 0)
        return messageBox(std::move(info), name, IntakeTexts::Unreadable);
    if (size >= DvdDisc::FileSizeLimit)
        return messageBox(std::move(info), name, IntakeTexts::TooLarge);

    HeaderReader reader(source, size);
    const char* p = nullptr;
    HeaderReader::Result result = reader.fetch(0, HeaderRecordBytes, &p);
    if (result != HeaderReader::Result::Ok)
        return rejectedFetch(std::move(info), result, name);
    // The first chunk's id is not compared: whatever chunk comes first is read as the format chunk.
    const qint32 firstChunkSize = s32At(p + 16);
    if (!idIs(p, "RIFF") || !idIs(p + 8, "WAVE") || firstChunkSize < FormatRecordBytes)
        return messageBox(std::move(info), name, IntakeTexts::NotWave);

    result = reader.fetch(HeaderRecordBytes, FormatRecordBytes, &p);
    if (result != HeaderReader::Result::Ok)
        return rejectedFetch(std::move(info), result, name);
    WavHeader& h = info.header;
    h.formatTag = u16At(p);
    h.channels = u16At(p + 2);
    h.sampleRate = s32At(p + 4);
    h.avgBytesPerSecond = s32At(p + 8);
    h.blockAlign = u16At(p + 12);
    h.bitsPerSample = s16At(p + 14);
    if (h.formatTag != 1)
        return rejected(std::move(info), WavReport::Kind::StatusText, name, IntakeTexts::NotPcm);

    // Every chunk body of odd size is followed by one pad byte that its size does not count.
    // Offsets are 64-bit, so a size up to 0x7FFFFFFF cannot wrap and a size >= 0 always moves on.
    qint64 offset = HeaderRecordBytes + firstChunkSize + (firstChunkSize & 1);
    for (;;) {
        result = reader.fetch(offset, ChunkHeaderBytes, &p);
        if (result != HeaderReader::Result::Ok)
            return rejectedFetch(std::move(info), result, name);
        const qint32 chunkSize = s32At(p + 4);
        if (idIs(p, "data")) {
            h.dataSize = chunkSize;
            h.dataOffset = offset + ChunkHeaderBytes;
            break;
        }
        if (chunkSize < 0)
            return messageBox(std::move(info), name, IntakeTexts::Corrupt);
        const qint64 next = offset + ChunkHeaderBytes + chunkSize + (chunkSize & 1);
        if (next <= offset)
            return messageBox(std::move(info), name, IntakeTexts::Corrupt);
        offset = next;
    }

    if (h.avgBytesPerSecond <= 0 || h.dataSize < 0)
        return messageBox(std::move(info), name, IntakeTexts::NoDuration);
    // The "data" chunk's own size field, not what the file holds: a file cut short keeps its length.
    info.duration = SecondsValue(h.dataSize) / SecondsValue(h.avgBytesPerSecond);
    info.bits = integerText(h.bitsPerSample);
    info.rate = integerText(h.sampleRate);
    return info;
}

#ifdef Q_OS_UNIX

// The one descriptor of an inspection, closed when the inspection leaves by any path.
class PosixFile
{
public:
    // O_NONBLOCK: should a named pipe take the file's place between the check and the open, the
    // open and the reads return at once instead of waiting for a writer. O_NOCTTY likewise for a
    // terminal. Neither changes anything for a regular file.
    explicit PosixFile(const QByteArray& path)
        : m_fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK))
    {}
    ~PosixFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

class PosixSource final : public ByteSource
{
public:
    explicit PosixSource(int fd) : m_fd(fd) {}
    qint64 readAt(qint64 offset, char* buffer, qint64 len) override
    {
        for (;;) {
            const ssize_t n = ::pread(m_fd, buffer, static_cast<size_t>(len), static_cast<off_t>(offset));
            if (n >= 0)
                return n;
            if (errno != EINTR)
                return -1;
        }
    }

private:
    int m_fd;
};

#endif

} // namespace

WavInfo inspectWav(QIODevice& device, qint64 size, const QString& name)
{
    DeviceSource source(device);
    return walkWav(source, size, ReportName::given(name));
}

#ifdef Q_OS_UNIX

// stat, open, one read for a canonical file, fstat (the length the row shows), close.
WavInfo GetPlayTime(const QString& FileName)
{
    const ReportName name = ReportName::ofPath(FileName);
    WavInfo info;
    const QByteArray native = QFile::encodeName(FileName);
    struct stat before = {};
    // A NUL would cut the path short and name another file.
    if (native.isEmpty() || native.contains('\0') || ::stat(native.constData(), &before) != 0 ||
        !S_ISREG(before.st_mode))
        return messageBox(std::move(info), name, IntakeTexts::Unreadable);
    info.header.fileSize = before.st_size;
    if (before.st_size >= DvdDisc::FileSizeLimit)
        return messageBox(std::move(info), name, IntakeTexts::TooLarge);

    const PosixFile file(native);
    if (!file.isOpen())
        return messageBox(std::move(info), name, IntakeTexts::Unreadable);
    PosixSource source(file.fd());
    info = walkWav(source, before.st_size, name);
    if (!info.duration)
        return info;

    // Asked of the open file after the walk: the length of the very file that was inspected.
    struct stat after = {};
    if (::fstat(file.fd(), &after) != 0 || !S_ISREG(after.st_mode))
        return messageBox(std::move(info), name, IntakeTexts::Unreadable);
    info.header.fileSize = after.st_size;
    if (after.st_size >= DvdDisc::FileSizeLimit)
        return messageBox(std::move(info), name, IntakeTexts::TooLarge);
    return info;
}

#else

WavInfo GetPlayTime(const QString& FileName)
{
    const ReportName name = ReportName::ofPath(FileName);
    WavInfo info;
    const QFileInfo entry(FileName);
    if (!entry.isFile())
        return messageBox(std::move(info), name, IntakeTexts::Unreadable);
    info.header.fileSize = entry.size();
    if (entry.size() >= DvdDisc::FileSizeLimit)
        return messageBox(std::move(info), name, IntakeTexts::TooLarge);

    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return messageBox(std::move(info), name, IntakeTexts::Unreadable);
    DeviceSource source(file);
    info = walkWav(source, entry.size(), name);
    if (!info.duration)
        return info;
    info.header.fileSize = file.size();
    if (info.header.fileSize >= DvdDisc::FileSizeLimit)
        return messageBox(std::move(info), name, IntakeTexts::TooLarge);
    return info;
}

#endif
