/*
 * Feeds typedPath a table of typed strings, with HOME set to a known folder first, and compares
 * each result with the path expected.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "io/TypedPath.h"

TEST(TypedPath, TrimsSpacesAndExpandsTheHomeDirectory) {
    ::setenv("HOME", "/home/ada", 1);
    // A tilde expands only when it leads the trimmed text, alone or before a slash: " ~/h.png"
    // does, "~bob/h.png" and "a/~/b.png" stay as typed.
    const struct {
        const char* typed;
        const char* path;
    } cases[] = {
        {"planet.glb", "planet.glb"},
        {"  planet.glb  ", "planet.glb"},
        {"~/maps/h.png", "/home/ada/maps/h.png"},
        {" ~/h.png", "/home/ada/h.png"},
        {"~", "/home/ada"},
        {"~bob/h.png", "~bob/h.png"},
        {"a/~/b.png", "a/~/b.png"},
        {"", ""},
        {"   ", ""},
        {"my planet.glb", "my planet.glb"},
    };
    for (const auto& c : cases) EXPECT_EQ(typedPath(c.typed), c.path) << "'" << c.typed << "'";
}
