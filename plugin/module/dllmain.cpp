// Entry of the TarvoldMax module (placeholder until the registration lands).
