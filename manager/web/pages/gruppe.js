// The scoring page of one group.
