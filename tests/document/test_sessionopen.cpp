// Opening a session into a document with a history, without any window: a
// successful open starts a clean history; a failed one keeps what it read and
// counts as a change only when it touched the document.

#include "document/document.h"
#include "document/editor.h"
#include "document/paintbox.h"
#include "document/picture.h"
#include "document/sessionopen.h"
#include "document/storage.h"
#include "scriptedprompter.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

TPicture MakePicture(int W, int H)
{
    QImage Img(W, H, QImage::Format_RGB32);
    Img.fill(Qt::white);
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    Img.save(&Buffer, "PNG");
    TPicture P;
    P.LoadFromBytes(std::vector<uint8_t>(Bytes.begin(), Bytes.end()), "png", "plot.png");
    return P;
}

// A session file of only its two text streams.
void WriteTextSession(const std::string& Path, const std::string& Content, const std::string& Doc)
{
    const uint16_t Mode
        = StgMode(stgWrite, stgShareExclusive, stgCreate, stgDirect, stgOptionDeleteOnRelease);
    TStorage Root(Path, Mode);
    for (const auto& [Name, Bytes] : { std::pair { "Content", Content }, std::pair { "Document", Doc } }) {
        TStgStream S(Name, Root, Mode);
        S.Write(Bytes.data(), Bytes.size());
        S.Close();
    }
    Root.Commit();
}

std::string RightContent()
{
    return std::string("Content=") + SessionContentTag + "\r\nVersion=" + SessionVersion + "\r\n";
}

class SessionOpenTest : public ::testing::Test
{
protected:
    // A document as the user left it: a 400 x 300 picture, the labels
    // "time" and "flow", series "kept" with one point; five steps, changed.
    SessionOpenTest()
    {
        Doc.FileName = "Untitled";
        Ed.LoadPicture(MakePicture(400, 300), "plot.png");
        Ed.SetXLabel("time");
        Ed.SetYLabel("flow");
        Ed.InsertSeries("kept");
        Ed.AddPoint(0, { 12, 34 });
    }

    std::string PathOf(const char* Name) const { return Dir.filePath(QString::fromUtf8(Name)).toStdString(); }

    TScriptedPrompter Script;
    QTemporaryDir Dir;
    TMemoryPaintBox Box;
    TDocument Doc { &Box };
    TEditor Ed { Doc };
    TSessionOpen Opener { Doc, Ed };
};

TEST_F(SessionOpenTest, ASuccessfulOpenStartsACleanHistoryUnderTheFilesName)
{
    ASSERT_EQ(Ed.Stack().count(), 5);
    const std::string Path = PathOf("other.phs");
    {
        TMemoryPaintBox OtherBox;
        TDocument Other(&OtherBox);
        Other.SetPicture(MakePicture(200, 100), "other.png", true);
        TDataSet* S = Other.Input->AddSeries();
        S->Name = "First";
        S->Points = { { 1, 2 }, { 3, 4 } };
        Other.SaveToFile(Path);
    }
    Opener.Open(Path);
    EXPECT_TRUE(Opener.Changed());
    EXPECT_EQ(Doc.FileName, Path);
    EXPECT_EQ(Ed.Stack().count(), 0);
    EXPECT_FALSE(Ed.Modified());
    ASSERT_EQ(Doc.Input->SeriesCount(), 1);
    EXPECT_EQ(Doc.Input->GetSeries(0)->Name, "First");
    EXPECT_EQ(Doc.Input->GetSeries(0)->Points, (std::vector<TPointF> { { 1, 2 }, { 3, 4 } }));
    EXPECT_EQ(Doc.PictureName, "other.png");
    EXPECT_EQ(Doc.Width(), 200);
}

struct TFailedCase
{
    const char* Label;
    const char* Content; // nullptr: not a session file at all, but these bytes
    const char* Document;
    bool Asks; // the load asks, and the user aborts
    bool Touched; // the load changed the document before it failed
};

const TFailedCase FailedCases[] = {
    { "NotASessionFile", nullptr, "just some text", false, false },
    { "AbortedAtTheContent", "Content=Other.Program\r\nVersion=1\r\n",
        "PictureName=plot.png\r\nXLabel=time\r\nYLabel=flow\r\n", true, false },
    // The same labels: only the picture goes, without a report.
    { "AbortedAtThePicture", "", "Width=400\r\nHeight=300\r\nXLabel=time\r\nYLabel=flow\r\n", true, true },
    // New labels are reported, then the picture goes.
    { "AbortedAfterNewLabels", "", "Width=400\r\nHeight=300\r\nXLabel=depth\r\nYLabel=flow\r\n", true, true },
};

class FailedOpenTest : public SessionOpenTest, public ::testing::WithParamInterface<TFailedCase>
{
};

TEST_P(FailedOpenTest, KeepsWhatWasReadAndCountsAsAChangeOnlyWhenTouched)
{
    const TFailedCase& C = GetParam();
    const std::string Path = PathOf("other.phs");
    if (C.Content) {
        WriteTextSession(Path, *C.Content ? C.Content : RightContent(), C.Document);
    } else {
        QFile F(QString::fromStdString(Path));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(C.Document);
    }
    if (C.Asks)
        Script.AnswerMessage(TModalResult::Abort);
    const TDataSet* Kept = Doc.Input->GetSeries(0);

    EXPECT_ANY_THROW(Opener.Open(Path));
    EXPECT_EQ(Script.Asked.size(), C.Asks ? 1u : 0u);
    EXPECT_EQ(Opener.Changed(), C.Touched);
    // The name stays; the document counts as changed either way (it was).
    EXPECT_EQ(Doc.FileName, "Untitled");
    EXPECT_TRUE(Ed.Modified());
    // An untouched document keeps its history; a touched one starts anew,
    // as its steps referred to what the load replaced.
    EXPECT_EQ(Ed.Stack().count(), C.Touched ? 0 : 5);
    EXPECT_EQ(Doc.Picture.HasGraphic(), !C.Touched);
    if (!C.Touched) {
        ASSERT_EQ(Doc.Input->SeriesCount(), 1);
        EXPECT_EQ(Doc.Input->GetSeries(0), Kept);
        EXPECT_EQ(Doc.Input->XLabel, "time");
    }
}

TEST_F(SessionOpenTest, AFailedOpenOfAnUnchangedDocumentLeavesItUnchanged)
{
    Ed.MarkSaved();
    ASSERT_FALSE(Ed.Modified());
    const std::string Path = PathOf("other.phs");
    WriteTextSession(Path, "Content=Other.Program\r\nVersion=1\r\n", "XLabel=x\r\n");
    Script.AnswerMessage(TModalResult::Abort);
    EXPECT_ANY_THROW(Opener.Open(Path));
    EXPECT_FALSE(Opener.Changed());
    EXPECT_FALSE(Ed.Modified());
    EXPECT_EQ(Ed.Stack().count(), 5);
    // Undo still takes back the document's own steps.
    Ed.Undo();
    EXPECT_EQ(Doc.Input->GetSeries(0)->Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedOpenTest, ::testing::ValuesIn(FailedCases),
    [](const ::testing::TestParamInfo<TFailedCase>& I) { return std::string(I.param.Label); });

} // namespace
