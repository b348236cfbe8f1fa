// Compiles the shared test headers once; the programs reuse the result.
