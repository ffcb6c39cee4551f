// Copies of intro that start together: ROUNDS times, COPIES processes each claim the display
// (claimDisplay, single_instance.h) at the same moment, released by one write to a pipe they
// all wait on, with their X connections already made by then as far as the claim allows; in
// every round exactly one of them must own it. Then they all end, which frees the selection
// for the next round.
//   claim_race COPIES ROUNDS      (on the display in DISPLAY)
// Exit status: 0 one owner in every round, 1 a round with none or more than one, 2 usage.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/single_instance.h"

namespace {

// One round: the number of copies that claimed the display.
int claimants(int copies) {
    int release[2];
    int answers[2];
    int finish[2];
    if (pipe(release) != 0 || pipe(answers) != 0 || pipe(finish) != 0) return -1;
    for (int i = 0; i < copies; ++i) {
        if (fork() != 0) continue;
        close(release[1]);
        close(finish[1]);
        char go = 0;
        if (read(release[0], &go, 1) < 0) _exit(3);  // end of file: all released together
        const char answer = claimDisplay() ? 'y' : 'n';
        if (write(answers[1], &answer, 1) != 1) _exit(3);
        // Held until every copy has answered: the owner keeps the selection meanwhile.
        char end = 0;
        if (read(finish[0], &end, 1) < 0) _exit(3);
        _exit(0);
    }
    close(release[0]);
    close(answers[1]);
    close(finish[0]);
    usleep(200000);  // every copy is waiting on the pipe by now
    int owners = 0;
    int answered = 0;
    // Closing the write end releases them all at once.
    close(release[1]);
    char answer = 0;
    while (answered < copies && read(answers[0], &answer, 1) == 1) {
        ++answered;
        if (answer == 'y') ++owners;
    }
    close(answers[0]);
    close(finish[1]);
    while (wait(nullptr) > 0) {
    }
    return answered == copies ? owners : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: claim_race COPIES ROUNDS\n");
        return 2;
    }
    const int copies = std::atoi(argv[1]);
    const int rounds = std::atoi(argv[2]);
    for (int round = 0; round < rounds; ++round) {
        const int owners = claimants(copies);
        if (owners != 1) {
            std::printf("round %d: %d of %d copies own the display\n", round, owners, copies);
            return 1;
        }
    }
    std::printf("%d rounds of %d copies: one owner in each\n", rounds, copies);
    return 0;
}
