/* The floor for "exec to first present": a bare SDL program that opens a window of the game's
 * size with an accelerated renderer (or, given "software", SDL's software renderer drawing
 * straight into the window), clears it and presents one frame, then prints the moment (the
 * monotonic clock, as the game does under TILETRIO_QUIT_AFTER_FIRST_PRESENT=1).
 * Given "idle", the floor for a still screen instead: SDL's software renderer, a loop waking 60
 * times a second for events and presenting the whole window 6 times a second, until killed. */
#include <SDL.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

int main(int argc, char** argv) {
    const int idle = argc > 1 && strcmp(argv[1], "idle") == 0;
    const int software = idle || (argc > 1 && strcmp(argv[1], "software") == 0);
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : NULL;
    if (!r) return 1;
    SDL_SetRenderDrawColor(r, 40, 30, 90, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    for (unsigned pass = 0; idle; ++pass) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) return 0;
        if (pass % 10 == 0) {
            SDL_SetRenderDrawColor(r, 40, 30, (Uint8)(90 + pass / 10 % 2), 255);
            SDL_RenderClear(r);
            SDL_RenderPresent(r);
        }
        SDL_WaitEventTimeout(NULL, 17);
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    fprintf(stderr, "first present %.6f\n", (double)now.tv_sec + (double)now.tv_nsec * 1e-9);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
