#pragma once
// Real updates for tests: a fake update server on 127.0.0.1, a temporary installation, the
// real disk behind a file system that can be told to fail, a launcher that records what it
// starts and really starts it, and a presenter that records what the progress window shows.

#include "tests/updater/fake_update_server.h"
#include "tests/updater/faulty_file_system.h"
#include "tests/updater/test_installation.h"
#include "updater/headless_host.h"
#include "updater/updater.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velmora::updater::testing {

struct StartedProgram {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::filesystem::path working_directory;
};

class RecordingLauncher final : public Launcher {
public:
    bool start_program(std::filesystem::path const& program, std::vector<std::string> const& arguments,
        std::filesystem::path const& working_directory) override
    {
        started.push_back({ program, arguments, working_directory });
        return m_system.start_program(program, arguments, working_directory);
    }
    bool open_document(std::filesystem::path const& document, std::filesystem::path const&) override
    {
        opened.push_back(document);
        return true;
    }

    std::vector<StartedProgram> started;
    std::vector<std::filesystem::path> opened;

private:
    SystemLauncher m_system;
};

class RecordingNotice final : public UserNotice {
public:
    void show_message(std::string_view text) override { messages.emplace_back(text); }
    std::vector<std::string> messages;
};

// Shows the run headless and records every counter text and overall bar value it passes.
class RecordingPresenter final : public ProgressPresenter, private UpdateProgressObserver {
public:
    RunEnding present(UpdateRun& run) override
    {
        run.progress().add_observer(this);
        HeadlessHost host;
        auto const ending = host.run(run);
        run.progress().remove_observer(this);
        return ending;
    }
    UserNotice& notice() override { return m_notice; }

    std::vector<std::string> counters;
    std::vector<int> overall;
    int largest_file_percent { 0 };
    std::vector<std::string> const& messages() const { return m_notice.messages; }

private:
    void progress_changed(UpdateProgress const& progress) override
    {
        auto const counter = progress.counter_text();
        if (!counter.empty() && (counters.empty() || counters.back() != counter))
            counters.push_back(counter);
        if (overall.empty() || overall.back() != progress.overall())
            overall.push_back(progress.overall());
        largest_file_percent = std::max(largest_file_percent, progress.file_percent());
    }
    RecordingNotice m_notice;
};

// One update file of the manifest.
struct PublishedFile {
    std::string name; // served at /files/<name>
    std::string target; // FILETARGET
    std::string content; // served content
    std::string policy { "Always" };
    std::string policy_value {};
    std::string language { "All" };
};

class UpdateFixture : public ::testing::Test {
protected:
    static constexpr char const* manifest_path = "/Velmora/Velmora.xml";

    std::string command() const { return server.url(manifest_path) + "@@plovite Auto Updater##Verstamp.dll$$3"; }

    UpdaterSetup setup()
    {
        return UpdaterSetup {
            .program_directory = installation.directory(),
            .library_directory = installation.directory(),
            .fetch_limits = { .connect_timeout = std::chrono::seconds(2), .total_timeout = std::chrono::seconds(10) },
            .timing = timing,
            .files = &files,
            .launcher = &launcher,
            .presenter = &presenter,
            .import_registry = {},
        };
    }

    // Publishes version 1,0,0,6 with the files; the updater's own entry names self_version.
    void publish(std::vector<PublishedFile> const& published, std::string const& self_version = "0",
        std::string const& version = "1,0,0,6")
    {
        std::string files_xml;
        for (auto const& file : published) {
            server.serve("/files/" + file.name, file.content);
            files_xml += "<FileName><FileLanguage>" + file.language + "</FileLanguage><FilePolicy>" + file.policy
                + "</FilePolicy><PolicyValue>" + file.policy_value + "</PolicyValue><FileUrl>"
                + server.url("/files/" + file.name) + "</FileUrl><FileTarget>" + file.target
                + "</FileTarget></FileName>";
        }
        server.serve(manifest_path,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Velmora><Version>" + version
                + "</Version><LastVersion><VERSION>" + version
                + "</VERSION><INFORMATION>Velmora update</INFORMATION></LastVersion><SelfUpdater><FileName>"
                + "<FilePolicy>Version</FilePolicy><PolicyValue>" + self_version + "</PolicyValue><FileUrl>"
                + server.url("/files/Uplift.so")
                + "</FileUrl><FileTarget>Uplift.so</FileTarget></FileName></SelfUpdater>" + "<UpdateFiles>" + files_xml
                + "</UpdateFiles></Velmora>");
    }

    // The main program runs on its own; let it finish with the installation before the
    // installation goes (when it is this installation's and could start at all).
    void TearDown() override
    {
        for (auto const& started : launcher.started) {
            if (started.program.parent_path() == installation.directory() && std::filesystem::exists(started.program)) {
                (void)installation.main_program_arguments();
                break;
            }
        }
    }

    // Every installed file but the local version file, which the updater rewrites.
    std::map<std::string, std::string> installed() const
    {
        auto files = installation.snapshot();
        files.erase("Verstamp.dll");
        return files;
    }

    FakeUpdateServer server;
    TestInstallation installation;
    FaultyFileSystem files;
    RecordingLauncher launcher;
    RecordingPresenter presenter;
    UpdateTiming timing {
        .first_start = {}, .next_start = {}, .download_limit = std::chrono::minutes(5), .pause_after_move = {}
    };
};

} // namespace velmora::updater::testing
