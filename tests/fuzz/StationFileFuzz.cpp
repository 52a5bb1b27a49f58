// The files a station window loads into a page, as an operator may pick them: grid files of
// every window, whole-channel files (".CHN"), general parameter files, optimisation settings
// (".OPT") and the archive's totals list, each into a window that has read its station from the
// simulator. A loaded page is saved and loaded again. No window may crash.
#include "FuzzWindows.h"
#include "StationForm.h"
#include "WerteForm.h"

#include <QTabWidget>
#include <stdexcept>
#include <vector>

namespace {

// The window's own load and save of a page, as its tool buttons call them.
struct PageFiles : TStationForm
{
    using TStationForm::LoadPageFile;
    using TStationForm::SavePageFile;
};

std::vector<int> StationKinds()
{
    std::vector<int> kinds;
    for (const WindowKindEntry &entry : WindowCatalog())
        if (entry.create && entry.first == FirstCommand::WhoAmI)
            kinds.push_back(entry.kind);
    return kinds;
}

void Load(TStationForm *window, QWidget *page, const QString &file)
{
    try {
        (window->*&PageFiles::LoadPageFile)(page, file);
    } catch (const std::runtime_error &) {
        // a file too large or unreadable: the window's handler shows it
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    StartWindows(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::vector<int> kinds = StationKinds();
    static const char *const suffixes[] = {".KAN", ".CHN", ".OPT", ".ALG", ".TXT"};
    FuzzedDataProvider in(data, size);
    const int kind = kinds.at(in.ConsumeIntegralInRange<size_t>(0, kinds.size() - 1));
    const int pageIndex = in.ConsumeIntegralInRange<int>(0, 7);
    const QString suffix = QString::fromLatin1(in.PickValueInArray(suffixes));
    const bool totals = in.ConsumeBool();
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    const QString file = ScratchPath(QStringLiteral("in") + suffix);
    {
        QFile out(file);
        FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes.data(), qint64(bytes.size()));
    }

    FuzzHost host({});
    auto *window = qobject_cast<TStationForm *>(host.Windows().CreateWindow(kind));
    FUZZ_CHECK(window != nullptr);
    host.Pump();
    for (int reply = 0; reply < 24; ++reply) {
        host.Receive(host.SimulatorReply());
        host.Pump();
    }
    if (auto *werte = qobject_cast<TWerteForm *>(window); werte && totals) {
        werte->LoadTotalsList(file);
        return 0;
    }
    QWidget *page = window->PageControl1->widget(pageIndex % std::max(window->PageControl1->count(), 1));
    if (page == nullptr)
        return 0;
    Load(window, page, file);
    const QString again = ScratchPath(QStringLiteral("again") + suffix);
    try {
        (window->*&PageFiles::SavePageFile)(page, again);
    } catch (const std::runtime_error &) {
        return 0;
    }
    Load(window, page, again);
    return 0;
}
