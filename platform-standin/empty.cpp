// Placeholder until the first framework lists its sources.
