/*
 * Exercises the base classes: binary reading through an archive over memory, file errors and their
 * texts, files on disk, error boxes, and the splitting of picture rows into bands. The archive
 * tests lay a CArchive over a CMemFile, so the expected words can be worked out from the bytes
 * given. The file tests go through the real file system in a scratch folder, a missing path or a
 * device. The band tests hand Run a callback that may be called from several threads at once, so
 * what the callbacks share is locked or atomic.
 */
#include "base/Archive.h"
#include "base/File.h"
#include "base/MemFile.h"
#include "base/RowBands.h"
#include "tests/support/RecordingMessageBox.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <latch>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

TEST(Archive, ReadsLittleEndianWordsAndRaisesEndOfFileOnAHalfWord)
{
    // Two whole words and half a third: 0x34, 0x12 read low byte first give 0x1234, and the lone
    // 0x01 has no partner.
    const BYTE bytes[] = {0x34, 0x12, 0xFF, 0xFF, 0x01};
    CMemFile file(bytes, sizeof(bytes));
    CArchive ar(&file, CArchive::load);
    WORD a = 0, b = 0, c = 0;
    ar >> a >> b;
    EXPECT_EQ(a, 0x1234);
    EXPECT_EQ(b, 0xFFFF);
    try
    {
        ar >> c;
        FAIL() << "no end of file";
    }
    catch (const CArchiveException& e)
    {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        EXPECT_EQ(e.GetErrorMessage(), "Unexpected file format.");
    }
}

TEST(Archive, WordsStraddleTheBufferBoundary)
{
    // The 3-byte head leaves 12286 of the 12289 bytes, which is 6143 whole words at odd offsets.
    // One word therefore covers bytes 4095 and 4096, and others lie across 8192 and 12288 in the
    // same way.
    std::vector<BYTE> bytes(4096 * 3 + 1);
    // The cast keeps the low eight bits, so byte 37 is 259 - 256 = 3. As 7 is odd, the pattern
    // repeats only after 256 bytes, and a byte skipped or read twice shows up.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<BYTE>(i * 7);
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    BYTE head[3];
    ASSERT_EQ(ar.Read(head, 3), 3u);
    for (std::size_t i = 3; i + 1 < bytes.size(); i += 2)
    {
        WORD w;
        ar >> w;
        ASSERT_EQ(w, bytes[i] | (bytes[i + 1] << 8)) << "at byte " << i;
    }
}

TEST(Archive, ShortReadIsNotAnError)
{
    const BYTE bytes[] = {1, 2, 3};
    CMemFile file(bytes, sizeof(bytes));
    CArchive ar(&file, CArchive::load);
    // Zeroed beforehand, so that out[3] still being 0 shows nothing was written past the three
    // bytes read.
    BYTE out[18] = {};
    EXPECT_EQ(ar.Read(out, 18), 3u);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[3], 0);
}

TEST(FileException, MessagesNameTheFile)
{
    struct Case
    {
        CFileException::Cause cause;
        const char* text;
    };
    const Case cases[] = {
        {CFileException::fileNotFound, "/geo/a.dat was not found."},
        {CFileException::diskFull, "Disk full while accessing /geo/a.dat."},
        {CFileException::accessDenied, "Access to /geo/a.dat was denied."},
        {CFileException::hardIO, "A hardware I/O error was reported while accessing /geo/a.dat."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFileException(c.cause, 0, "/geo/a.dat").GetErrorMessage(), c.text);
}

TEST(FileException, CausesFromErrno)
{
    EXPECT_EQ(CFileException::OsErrorToCause(ENOENT), CFileException::fileNotFound);
    EXPECT_EQ(CFileException::OsErrorToCause(EACCES), CFileException::accessDenied);
    EXPECT_EQ(CFileException::OsErrorToCause(ENOSPC), CFileException::diskFull);
    EXPECT_EQ(CFileException::OsErrorToCause(EMFILE), CFileException::tooManyOpenFiles);
    EXPECT_EQ(CFileException::OsErrorToCause(EIO), CFileException::hardIO);
    EXPECT_EQ(CFileException::OsErrorToCause(ENOTDIR), CFileException::badPath);
    // EXDEV has no cause of its own here and falls to the general one.
    EXPECT_EQ(CFileException::OsErrorToCause(EXDEV), CFileException::genericException);
}

TEST(File, MissingFileRaisesNotFoundWithTheAbsolutePath)
{
    // A relative path, while the exception must carry it joined to the current folder.
    const std::string missing = "no-such-dir/no-such-file.dat";
    try
    {
        CFile file(missing, CFile::modeRead | CFile::shareDenyWrite);
        FAIL();
    }
    catch (const CFileException& e)
    {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(e.m_strFileName, (std::filesystem::current_path() / missing).string());
    }
}

TEST(File, WritesAndReadsBackWithLengthAndPath)
{
    const CScratchDir dir("file-test");
    const std::string path = dir.File("file.bin");
    {
        // The inner scope destroys out before the same path is opened for reading below.
        CFile out(path, CFile::modeCreate | CFile::modeWrite);
        out.Write("abcdef", 6);
    }
    CFile in(path, CFile::modeRead);
    EXPECT_EQ(in.GetLength(), 6u);
    EXPECT_EQ(in.GetFilePath(), path);
    // Two bytes more than the file holds: Read returns 6, and the zeros left behind end the string
    // for EXPECT_STREQ.
    char buffer[8] = {};
    EXPECT_EQ(in.Read(buffer, 8), 6u);
    EXPECT_STREQ(buffer, "abcdef");
}

TEST(File, FullDiskIsReported)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Writes to this Linux device fail with ENOSPC. It is opened outside the try, so an error in
    // opening cannot pass for the one expected from Write.
    CFile full("/dev/full", CFile::modeWrite);
    try
    {
        full.Write("x", 1);
        FAIL();
    }
    catch (const CFileException& e)
    {
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
        EXPECT_EQ(e.GetErrorMessage(), "Disk full while accessing /dev/full.");
    }
}

TEST(Exception, ReportErrorShowsTheMessageWithTheExclamationIcon)
{
    // Must exist before ReportError, whose box it records.
    CRecordingMessageBox boxes;
    CArchiveException(CArchiveException::badSchema, "/geo/a.dat").ReportError();
    ASSERT_EQ(boxes.m_boxes.size(), 1u);
    EXPECT_EQ(boxes.m_boxes[0].text, "Unexpected file format.");
    EXPECT_EQ(boxes.m_boxes[0].type, UINT(MB_OK | MB_ICONEXCLAMATION));
}

} // namespace

// Every row falls in exactly one band, whatever the split; small pictures stay in one band.
TEST(RowBands, CoverEveryRowOnceAndKeepSmallPicturesWhole)
{
    struct Case
    {
        int rows, width, minPixels;
    };
    // 2048 x 2048 is 16 times the minimum of 262144 pixels; 1501 rows do not divide evenly; a
    // single row cannot be split; 3000 rows of one pixel are hardly held back by a minimum of 1;
    // and 256 x 256 = 65536 lies below the minimum.
    for (const Case c : {Case{2048, 2048, 1 << 18}, Case{1501, 2048, 1 << 18}, Case{1, 2048, 1},
                         Case{3000, 1, 1}, Case{256, 256, 1 << 18}})
    {
        const CRowBands bands(c.rows, c.width, c.minPixels);
        std::vector<int> seen(static_cast<std::size_t>(c.rows));
        std::mutex lock;
        bands.Run(
            [&](int band)
            {
                // Bands that wrongly shared a row would otherwise race on its counter and could
                // hide the second visit.
                const std::lock_guard guard(lock);
                for (int r = bands.First(band); r < bands.End(band); ++r)
                    ++seen[r];
            });
        // A missed row stays at 0 and a doubled one reaches 2; either lowers the number of ones.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), c.rows) << c.rows << " rows";
        if (c.rows * c.width <= c.minPixels)
        {
            EXPECT_EQ(bands.Count(), 1);
        }
    }
    EXPECT_EQ(CRowBands(0, 2048, 1).Count(), 0);
}

// Out of memory beside the other bands, a band is worked once more alone; one that runs out of
// memory even then, or fails otherwise, fails the run.
TEST(RowBands, ABandThatRanOutOfMemoryIsWorkedAgainAlone)
{
    const CRowBands bands(4096, 1, 1);
    const int last = bands.Count() - 1;
    // Atomic because bands may run at the same time. The counters start at 0.
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(bands.Count()));
    bands.Run(
        [&](int band)
        {
            // The increment stands first so that it happens for every band. Band 3 sees 0 and
            // throws, then sees 1 when repeated and passes, ending at 2; band 4 ends at 1.
            if (runs[band]++ == 0 && band % 3 == 0)
                throw std::bad_alloc();
        });
    for (int band = 0; band < bands.Count(); ++band)
        EXPECT_EQ(runs[band], band % 3 == 0 ? 2 : 1) << band;
    // This callback throws on the repeat as well, so the error has to leave Run.
    EXPECT_THROW(bands.Run(
                     [last](int band)
                     {
                         if (band == last)
                             throw std::bad_alloc();
                     }),
                 std::bad_alloc);
}

// Every thread that the process runs already takes a core off those free for bands.
TEST(RowBands, FreeCoresLeaveOutTheThreadsOfTheProcess)
{
    // hardware_concurrency may return 0 when the number is unknown.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int alone = CRowBands::FreeCores();
    EXPECT_GE(alone, 1);
    EXPECT_LE(alone, cores);
    // Holds both threads alive while the cores are counted. It is declared before busy, so the
    // threads are joined before the latch they refer to goes away.
    std::latch done(1);
    std::vector<std::jthread> busy;
    for (int n = 0; n < 2; ++n)
        busy.emplace_back([&done] { done.wait(); });
    // With 8 free before, 6 remain; with 2 or fewer, the floor of 1 holds. A fatal assertion here
    // would return before count_down and leave the joins waiting for ever.
    EXPECT_EQ(CRowBands::FreeCores(), std::max(1, alone - 2));
    done.count_down();
}

TEST(RowBands, AnErrorInAnyBandComesOutOfRun)
{
    const CRowBands bands(4096, 1, 1);
    const int last = bands.Count() - 1;
    // Unlike running out of memory, this error must reach the caller with its own type.
    EXPECT_THROW(bands.Run(
                     [last](int band)
                     {
                         if (band == last)
                             throw std::runtime_error("band failed");
                     }),
                 std::runtime_error);
}
