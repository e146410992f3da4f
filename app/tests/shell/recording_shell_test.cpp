/*
 * Checks the recording shell itself, since tests built on it rely on its log and on when its
 * callbacks run.
 */
#include "app/tests/shell/recording_shell.h"

#include <gtest/gtest.h>

namespace mirvane_lib::shell::test {
namespace {

// Six calls give five entries: the second show_or_create only runs its callback, whereas the
// failed show after destroy is still logged.
TEST(RecordingShell, ShowOrCreateMakesOneFrameAndCallsBackForTheExistingOne) {
    RecordingShell shell;
    int existing = 0;
    FrameOptions main;
    main.label = "main";
    main.address = "index.html#general";
    EXPECT_EQ(*shell.show_or_create(main, [&] { ++existing; }), FrameShow::Created);
    EXPECT_EQ(*shell.show_or_create(main, [&] { ++existing; }), FrameShow::Existing);
    EXPECT_EQ(existing, 1);
    EXPECT_TRUE(shell.destroy("main"));
    EXPECT_FALSE(shell.show("main"));
    // Logged as "exit 0", so it reaches the recorder through request_exit.
    shell.exit(0);
    shell.request_exit(std::nullopt);
    const std::vector<std::string> expected = {"create main index.html#general", "destroy main",
                                               "show main", "exit 0", "exit none"};
    EXPECT_EQ(shell.calls, expected);
}

TEST(MainThreadPoster, PostsThroughTheShell) {
    RecordingShell shell;
    const MainThreadPoster post = main_thread_poster(shell);
    int ran = 0;
    EXPECT_TRUE(post([&] { ++ran; }));
    // The recorder runs the task inside post, so no waiting is needed.
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace mirvane_lib::shell::test
