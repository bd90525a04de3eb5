#include "document/sessionopen.h"

#include "document/document.h"
#include "document/editor.h"

#include <QtGlobal>

#include <exception>
#include <functional>
#include <tuple>
#include <vector>

namespace {

// What a load may change without the input reporting it: the picture, its
// name, the paint box's size and the series list. Compared before and after
// a failed open to tell whether the document was touched at all.
struct TLoadState
{
    std::string PictureName;
    qint64 PictureKey = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<std::tuple<const TDataSet*, int, std::string>> Series;

    explicit TLoadState(const TDocument& Doc)
        : PictureName(Doc.PictureName)
        , PictureKey(Doc.Picture.Image().cacheKey())
        , Width(Doc.Width())
        , Height(Doc.Height())
    {
        for (int i = 0; i < Doc.Input->SeriesCount(); ++i) {
            const TDataSet* S = Doc.Input->GetSeries(i);
            Series.emplace_back(S, S->Count(), S->Name);
        }
    }
    bool operator==(const TLoadState&) const = default;
};

// Notes every change the input reports for one scope and holds it back,
// with the redraws, quietly: a session's calibration arrives value by value,
// and no one may see, draw or check the half-set system (the old picture
// under the new origin, warnings about axes that are not yet the file's).
// Whoever listened before hears of the whole load once, afterwards.
class TReportWatch
{
public:
    explicit TReportWatch(TDataInput& AInput)
        : Input(AInput)
        , Previous(AInput.OnChange)
        , Draw(AInput.Draw)
        , Quiet(AInput)
    {
        Input.OnChange = [this](TObject*) { Reported = true; };
        Input.Draw = nullptr;
    }
    ~TReportWatch()
    {
        Input.OnChange = Previous;
        Input.Draw = Draw;
    }
    TReportWatch(const TReportWatch&) = delete;
    TReportWatch& operator=(const TReportWatch&) = delete;

    bool Reported = false;

private:
    TDataInput& Input;
    std::function<void(TObject*)> Previous;
    TDrawLink* Draw;
    TQuietScope Quiet;
};

} // namespace

TSessionOpen::TSessionOpen(TDocument& ADocument, TEditor& AEditor)
    : Doc(ADocument)
    , Editor(AEditor)
{ }

void TSessionOpen::Open(const std::string& FileName)
{
    LoadChanged = false;
    const TLoadState Before(Doc);
    try {
        TReportWatch Watch(*Doc.Input);
        try {
            Doc.LoadFromFile(FileName);
        } catch (...) {
            LoadChanged = Watch.Reported;
            throw;
        }
        LoadChanged = true;
    } catch (...) {
        // A load that failed before touching anything (not a session file,
        // the user declined to go on) leaves the document and its history
        // as they were.
        LoadChanged = LoadChanged || !(TLoadState(Doc) == Before);
        try {
            TQuietScope Quiet(*Doc.Input);
            Doc.Input->Update();
        } catch (const std::exception& E) {
            qWarning("Bringing the document up to date after a failed open: %s", E.what());
        }
        if (LoadChanged)
            Editor.ResetHistory(true);
        throw;
    }
    {
        // The whole session is in: it is checked once, quietly (the window
        // shows what the check found without a box), drawn and told.
        TQuietScope Quiet(*Doc.Input);
        Doc.Input->Update();
    }
    Doc.FileName = FileName;
    Editor.ResetHistory();
}
