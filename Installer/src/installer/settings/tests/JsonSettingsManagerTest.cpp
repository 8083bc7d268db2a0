// Filled in with the store's signing and loading tests.
