// The catalogue's entries and derived facts, and the backend the factory picks for the active
// entry by setting, environment and the runtimes in the resources.

#include "LocalAIClientFixture.h"

#include "AI/ActiveLocalAIModel.h"
#include "AI/LFM2LlamaCppModel.h"
#include "AI/LiteRTCLIModel.h"
#include "AI/LocalAIPlatform.h"
#include "AI/LocalModelManifest.h"
#include "AI/WorkerLocalAIModel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>

namespace zavovoz::testing {
namespace {

// Adds nothing of its own; the empty subclass gives these tests a suite name while the shared
// fixture's SetUp and TearDown still run around every one of them.
class CatalogueTest : public LocalAIFixture { };

TEST_F(CatalogueTest, HoldsTheThreeEntriesAndFindsThemByExactID)
{
    const QList<LocalModelManifest>& catalog = LocalModelManifest::catalog();
    // A fatal check, because the indexes 0 to 2 used below would read past the end of a shorter
    // list.
    ASSERT_EQ(catalog.size(), 3);
    EXPECT_EQ(catalog[0].id, QStringLiteral("apple-intelligence"));
    EXPECT_EQ(catalog[1].id, QStringLiteral("gemma-4-e2b-it-litert-lm"));
    EXPECT_EQ(catalog[2].id, QStringLiteral("gemma-4-e4b-it-litert-lm"));
    EXPECT_EQ(catalog[2].repo, QStringLiteral("litert-community/gemma-4-E4B-it-litert-lm"));
    EXPECT_EQ(catalog[2].fileName, QStringLiteral("gemma-4-E4B-it.litertlm"));
    EXPECT_EQ(catalog[2].expectedBytes, 3659530240);
    EXPECT_EQ(catalog[1].requirementsDescription, QStringLiteral("Linux on x86_64 or aarch64, 8 GB RAM"));
    EXPECT_EQ(LocalModelManifest::defaultEntry().id, catalog[1].id);
    // Differs from the id of entry 1 only in its capital G, so a lookup that ignored case would
    // fail here.
    EXPECT_FALSE(LocalModelManifest::lookup(QStringLiteral("Gemma-4-e2b-it-litert-lm")));
    EXPECT_FALSE(LocalModelManifest::lookup(QString()));

    // SetUp has cleared the settings, so no id is stored yet and the default entry stands in.
    EXPECT_EQ(LocalModelManifest::activeManifest().id, catalog[1].id);
    setActiveModel(QStringLiteral("gemma-4-e4b-it-litert-lm"));
    EXPECT_EQ(LocalModelManifest::activeManifest().id, catalog[2].id);
    setActiveModel(QStringLiteral("retired-model"));
    // A stored id that the catalogue lacks is handed back unchanged, while activeManifest falls
    // back to the default entry; the two can therefore name different models.
    EXPECT_EQ(LocalModelManifest::activeModelID(), QStringLiteral("retired-model"));
    EXPECT_EQ(LocalModelManifest::activeManifest().id, catalog[1].id);
}

TEST_F(CatalogueTest, DerivesSizesLocationsAndRefusals)
{
    // A copy, so the sizes written into it below leave the catalogue itself as it was.
    LocalModelManifest entry = LocalModelManifest::defaultEntry();
    // Below 1 the size is shown in whole megabytes, 1024 to the gigabyte, and from 1 on in
    // gigabytes with one decimal. 0.5 * 1024 gives 512 MB, and 0.9999 * 1024 = 1023.9 rounds to
    // 1024 MB rather than turning into 1.0 GB.
    const struct {
        double size;
        const char* text;
    } sizes[] = { { 0.5, "512 MB" }, { 0.9999, "1024 MB" }, { 1.0, "1.0 GB" }, { 2.6, "2.6 GB" } };
    for (const auto& row : sizes) {
        entry.estimatedSizeGB = row.size;
        EXPECT_EQ(entry.downloadSizeText(), QString::fromLatin1(row.text)) << row.size;
    }
    // With an estimate of zero there is no text at all, not "0 MB".
    entry.estimatedSizeGB = 0;
    EXPECT_FALSE(entry.downloadSizeText());
    EXPECT_FALSE(LocalModelManifest::catalog()[0].downloadSizeText());
    EXPECT_FALSE(LocalModelManifest::catalog()[0].downloadURL());
    EXPECT_EQ(LocalModelManifest::defaultEntry().downloadURL(),
        QUrl(QStringLiteral("https://huggingface.co/litert-community/gemma-4-E2B-it-litert-lm/resolve/"
                            "3f250541aff494231036164d89603de72cb6dc70/gemma-4-E2B-it.litertlm")));
    const QString data = path(QStringLiteral("data"));
    EXPECT_EQ(
        entry.partialDownloadURL(), data + QStringLiteral("/LocalAI/Downloads/gemma-4-e2b-it-litert-lm.download"));
    EXPECT_EQ(entry.installLockURL(), data + QStringLiteral("/LocalAI/Downloads/gemma-4-e2b-it-litert-lm.lock"));

    LocalModelManifest mlx = entry;
    mlx.displayName = QStringLiteral("Big Model");
    mlx.runtime = LocalAIRuntime::mlxServer;
    LocalModelManifest llama = mlx;
    llama.runtime = LocalAIRuntime::llamaCppServer;
    const QString llamaRefusal = QStringLiteral("Big Model needs llama.cpp runtime support, which is not included in "
                                                "this build yet. Use Gemma 4 E2B Local for now.");
    EXPECT_EQ(llama.unsupportedRuntimeMessage(), llamaRefusal);
    // The switch counts only as exactly "1"; a leading zero, a trailing space or the word true
    // leaves the refusal in place.
    for (const char* value : { "true", "01", "1 " }) {
        qputenv("ZAVOVOZ_LOCAL_AI_USE_EXTERNAL_LLAMA", value);
        EXPECT_EQ(llama.unsupportedRuntimeMessage(), llamaRefusal) << value;
    }
    qputenv("ZAVOVOZ_LOCAL_AI_USE_EXTERNAL_LLAMA", "1");
    EXPECT_FALSE(llama.unsupportedRuntimeMessage());
    // Unset again so that the results below depend on the files in the resources alone.
    qunsetenv("ZAVOVOZ_LOCAL_AI_USE_EXTERNAL_LLAMA");
    // A server that may not be executed does not count; an executable one beside it does.
    useResources({ QStringLiteral("LocalAIRuntime/LlamaCpp/llama-server") });
    EXPECT_EQ(llama.unsupportedRuntimeMessage(), llamaRefusal);
    // The folder still holds the server from the call before, since useResources deletes nothing,
    // so the search has to go past that candidate to this one.
    useResources({}, { QStringLiteral("LocalAIRuntime/llama-server") });
    EXPECT_FALSE(llama.unsupportedRuntimeMessage());
    // The executable llama-server is still in the resources here and does nothing for the MLX
    // runtime.
    EXPECT_EQ(mlx.unsupportedRuntimeMessage(),
        QStringLiteral("Big Model needs the MLX runtime, which is not included in this build yet. Use Gemma 4 E2B "
                       "Local for now."));
    EXPECT_FALSE(entry.unsupportedRuntimeMessage());
}

TEST_F(CatalogueTest, EntriesKeepTheirJSONForm)
{
    // Decoding can come back empty, and an empty result is unequal to the entry, so this catches a
    // refused object as well as a changed value.
    for (const LocalModelManifest& entry : LocalModelManifest::catalog())
        EXPECT_EQ(LocalModelManifest::fromJson(entry.toJson()), entry) << entry.id.toStdString();
    const QJsonObject system = LocalModelManifest::catalog()[0].toJson();
    // Values the entry does not have are left out of the object, not written as null.
    EXPECT_FALSE(system.contains(QStringLiteral("expectedBytes")));
    EXPECT_FALSE(system.contains(QStringLiteral("checksumSHA256")));

    // Reading accepts more than writing produces: null for expectedBytes counts as no value, just
    // like a missing key.
    QJsonObject nullBytes = LocalModelManifest::defaultEntry().toJson();
    nullBytes.insert(QStringLiteral("expectedBytes"), QJsonValue::Null);
    const auto decoded = LocalModelManifest::fromJson(nullBytes);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->expectedBytes);
    for (const auto& [key, value] :
        { std::pair { "speedRating", QJsonValue() }, std::pair { "runtime", QJsonValue("LiteRTLM") },
            std::pair { "delivery", QJsonValue("download") }, std::pair { "expectedBytes", QJsonValue(1.5) } }) {
        // Each pass starts from a fresh valid object, so a refusal can only come from the one key
        // changed in it. An expectedBytes of 1.5 is refused although null is accepted above.
        QJsonObject broken = LocalModelManifest::defaultEntry().toJson();
        if (value.isUndefined())
            broken.remove(QString::fromLatin1(key));
        else
            broken.insert(QString::fromLatin1(key), value);
        EXPECT_FALSE(LocalModelManifest::fromJson(broken)) << key;
    }
}

class FactoryTest : public LocalAIFixture {
protected:
    // Runs the factory anew, keeps the result in m_last and casts it. The answer is null when the
    // factory picked another backend. The pointer is good only until the next call, which replaces
    // its owner.
    template <class Backend> Backend* made()
    {
        m_last = makeActiveLocalAIModel();
        return dynamic_cast<Backend*>(m_last.get());
    }

    // The marker text makes a wrong backend show up as a failed comparison instead of a null
    // dereference.
    QString unavailableMessage()
    {
        auto* unavailable = made<UnavailableLocalAIModel>();
        return unavailable ? unavailable->message() : QStringLiteral("<not unavailable>");
    }

    std::shared_ptr<LocalAIModel> m_last;
};

TEST_F(FactoryTest, ChoosesTheBackendBySettingAndSwitches)
{
    EXPECT_TRUE(made<WorkerLocalAIModel>());
    setActiveModel(QStringLiteral("no-such-entry"));
    EXPECT_TRUE(made<WorkerLocalAIModel>());
    setActiveModel(QStringLiteral("apple-intelligence"));
    EXPECT_EQ(unavailableMessage(), QStringLiteral("Apple Intelligence is not available in this build."));
    // The command-line switch does not get round the refusal of this entry; the message stays the
    // same.
    qputenv("ZAVOVOZ_LOCAL_AI_USE_CLI", "1");
    EXPECT_EQ(unavailableMessage(), QStringLiteral("Apple Intelligence is not available in this build."));

    setActiveModel(QStringLiteral("gemma-4-e2b-it-litert-lm"));
    auto* cli = made<LiteRTCLIModel>();
    ASSERT_TRUE(cli);
    EXPECT_EQ(cli->modelID(), QStringLiteral("litert-community/gemma-4-E2B-it-litert-lm"));
    EXPECT_EQ(cli->modelPath(), path(QStringLiteral("data/Models/gemma-4-e2b-it-litert-lm/gemma-4-E2B-it.litertlm")));
    // With both switches at "1" the command line wins.
    qputenv("ZAVOVOZ_LOCAL_AI_USE_IN_PROCESS", "1");
    EXPECT_TRUE(made<LiteRTCLIModel>());
    // "true" is not "1", so the command-line switch is off from here on and the in-process one
    // decides.
    qputenv("ZAVOVOZ_LOCAL_AI_USE_CLI", "true");
    auto* linked = made<LiteRTGemmaModel>();
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->cacheDir(), path(QStringLiteral("data/LocalAI/Cache")));
    // With a runtime in the application the in-process switch runs it on the command line.
    useResources({ QStringLiteral("LocalAIRuntime/litert-lm.sh") });
    auto* bundled = made<LiteRTCLIModel>();
    ASSERT_TRUE(bundled);
    // useResources wrote the script without the execute bit, so the shell is the program started
    // and the script need not be executable.
    EXPECT_EQ(bundled->executableURL(), QStringLiteral("/bin/sh"));
    // The script in the resources does not choose the command line by itself; without the
    // in-process switch the worker is back.
    qunsetenv("ZAVOVOZ_LOCAL_AI_USE_IN_PROCESS");
    EXPECT_TRUE(made<WorkerLocalAIModel>());
}

} // namespace
} // namespace zavovoz::testing
