// Stands in for a subsystem that has no modules yet.
