// A program started many times by the channel tests, as a player would be: the first start
// claims the named mutex and listens, writing every path handed to it into its log; every
// later start hands its path over and ends. The first one ends on the exit command.
//
//   instance_probe <channel name> <log file> <path to hand over>

#include "common/messages.h"
#include "platform/core/instance_channel.h"
#include "platform/core/message_loop.h"
#include "platform/core/shared_memory.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

using namespace velmora;

namespace {

int run_first(std::string const& name, std::string const& log_file)
{
    std::ofstream log(log_file, std::ios::app);
    auto window = platform::create_window({ .class_name = "MainWndCls",
        .handler = [&](platform::WindowHandle, unsigned message, platform::WParam wparam,
                       platform::LParam) -> platform::LResult {
            if (message == messages::InstanceOpenFile) {
                log << reinterpret_cast<char const*>(wparam) << std::endl;
                return 1;
            }
            if (message == messages::Command && wparam == messages::CommandExit)
                platform::post_quit_message(0);
            return 0;
        } });
    auto listener = platform::InstanceListener::listen(name, window);
    if (!listener) {
        std::fprintf(stderr, "%s\n", listener.error().c_str());
        return 2;
    }
    log << "first" << std::endl;
    return platform::run_message_loop();
}

int run_second(std::string const& name, std::string const& path)
{
    auto channel = platform::InstanceChannel::connect(name, std::chrono::seconds { 10 });
    if (!channel)
        return 3;
    auto hidden = channel->query();
    auto opened = channel->open_file(path);
    return hidden && opened && *opened == 1 ? 0 : 4;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 1;
    std::string const name = argv[1];
    auto mutex = platform::NamedMutex::create(name + " Mutex");
    if (!mutex)
        return 5;
    return mutex->owned() ? run_first(name, argv[2]) : run_second(name, argv[3]);
}
