// Keeps the io library non-empty while it has no other source.
