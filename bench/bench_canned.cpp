// The two readers of canned responses: the text form of "@SERVERSETTINGS" (and of the operator's
// own list in the settings file) and the web service's XML reply. Target: linear in the number of
// responses; 30,000 responses cost about three times what 10,000 do.
#include <benchmark/benchmark.h>

#include <QString>

#include "model/chatcannedresponses.h"

namespace {

// Few subjects with many responses each: the shape that made every added response walk its
// subject's whole list.
QString textForm(int responses)
{
    QString text;
    for (int i = 0; i < responses; ++i)
        text += QStringLiteral("Subject %1|Thank you for waiting, answer number %2.\t").arg(i % 20).arg(i);
    return text;
}

QString xmlReply(int responses)
{
    QString xml = QStringLiteral("<ArrayOfClsCannedInfo>");
    for (int i = 0; i < responses; ++i)
        xml += QStringLiteral("<clsCannedInfo><CannedID>%1</CannedID><SiteKeys>1</SiteKeys>"
                              "<ParentCannedID>0</ParentCannedID><Content>Thank you, answer %1.</Content>"
                              "<Keywords>wait</Keywords><SkillID>0</SkillID><Subject>Subject %2</Subject>"
                              "</clsCannedInfo>")
                   .arg(i)
                   .arg(i % 20);
    return xml + QStringLiteral("</ArrayOfClsCannedInfo>");
}

void BM_TextForm(benchmark::State &state)
{
    const QString text = textForm(int(state.range(0)));
    for (auto _ : state) {
        clsChatCannedResponses list;
        list.Update(text);
        benchmark::DoNotOptimize(list.Subjects.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TextForm)->Arg(10'000)->Arg(30'000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_WebServiceXml(benchmark::State &state)
{
    const QString xml = xmlReply(int(state.range(0)));
    for (auto _ : state) {
        clsChatCannedResponses list;
        list.UpdateFromXML(xml);
        // A repeated download adds nothing and must cost no more.
        list.UpdateFromXML(xml);
        benchmark::DoNotOptimize(list.Subjects.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WebServiceXml)->Arg(10'000)->Arg(30'000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
